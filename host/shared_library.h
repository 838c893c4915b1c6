// A shared library loaded at run time: for a library that only one option
// uses, so that a run without that option does not pay for loading it.
#pragma once

#include <memory>

namespace upgrade::host {

class SharedLibrary {
 public:
  // The library by its file name (its soname); nothing where the system
  // cannot load it.
  static std::unique_ptr<SharedLibrary> open(const char* name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of the function `name` in it; nullptr where it has none.
  void* function(const char* name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace upgrade::host
