#pragma once
// A plain object that exists once for the whole process, made with its default
// constructor on the first read of I().

namespace Ostrel {

template <class T>
class Singleton {
 public:
  static T& I() {
    static T instance;
    return instance;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
};

}  // namespace Ostrel
