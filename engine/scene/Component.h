#pragma once
#include "engine/scene/Object.h"
