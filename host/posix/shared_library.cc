#include "host/shared_library.h"

#include <dlfcn.h>

namespace upgrade::host {

std::unique_ptr<SharedLibrary> SharedLibrary::open(const char* name) {
  void* const handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { ::dlclose(handle_); }

void* SharedLibrary::function(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace upgrade::host
