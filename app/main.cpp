// Entry point of the diner executable; the command line and the backends live in engine/app.
#include "engine/core/Log.h"

int main(int, char**) {
  engine::Log::Info("diner starting");
  return 0;
}
