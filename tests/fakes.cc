#include "tests/fakes.h"

#include <algorithm>
#include <cerrno>

#include "host/file_name.h"
#include "host/lookup/host_path.h"
#include "text/upper_case.h"

namespace upgrade::testing {

void FakeTerminal::type(std::string_view bytes) {
  for (char c : bytes) keys_.push_back(static_cast<unsigned char>(c));
}

int FakeTerminal::read_byte(int timeout_ms) {
  if (on_read) on_read();
  if (keys_.empty()) return timeout_ms < 0 ? END_OF_INPUT : TIMED_OUT;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string MemoryFileSystem::found(const host::FileName& name) const {
  if (name.kind == host::NameKind::FOUND) return name.bytes;
  looked_up.push_back(name.bytes);
  if (files.count(name.bytes) || aliases.count(name.bytes) || directories.count(name.bytes))
    return name.bytes;
  std::string upper = name.bytes;
  text::upper_case(upper);
  return upper;
}

std::string MemoryFileSystem::target(const host::FileName& name) const {
  const std::string key = found(name);
  const auto alias = aliases.find(key);
  return alias == aliases.end() ? key : alias->second;
}

host::FileName MemoryFileSystem::found_name(const host::FileName& name) {
  if (name.bytes.empty()) return name;
  return {name.kind, found(name)};
}

std::optional<host::FileHandle> MemoryFileSystem::open_input(const host::FileName& name) {
  if (name.bytes.empty()) return 0;
  const std::string file = target(name);
  if (!files.count(file)) return std::nullopt;
  handles_.push_back({file, ""});
  return static_cast<host::FileHandle>(handles_.size() + 2);
}

std::string MemoryFileSystem::temporary_name(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(name.substr(0, base)) + "." + std::string(name.substr(base)) + ".tmp";
}

const std::vector<std::uint8_t>& MemoryFileSystem::written(host::FileHandle file) const {
  return files.at(handles_.at(static_cast<std::size_t>(file - 3)).name);
}

std::size_t MemoryFileSystem::open_handles() const {
  return static_cast<std::size_t>(
      std::count_if(handles_.begin(), handles_.end(), [](const Open& o) { return o.open; }));
}

host::OutputName MemoryFileSystem::find_output(const host::FileName& name, host::FileHandle input) {
  host::OutputName output;
  if (name.bytes.empty()) return output;
  output.path = found(name);
  const auto alias = aliases.find(output.path);
  const std::string file = alias == aliases.end() ? output.path : alias->second;
  if (alias != aliases.end()) {
    output.holds = host::NameHolds::LINK;
  } else if (devices.count(file) || directories.count(file)) {
    output.holds = host::NameHolds::OTHER;
  } else if (files.count(file)) {
    output.holds = host::NameHolds::REGULAR_FILE;
  }
  output.is_input = input >= 3 && files.count(file) && handle(input).name == file;
  output.identity = identity(file);
  if (output.holds != host::NameHolds::NOTHING) output.stamp = stamp(output.path);
  return output;
}

host::IoResult MemoryFileSystem::read_existing_output(const host::OutputName& output, std::uint8_t* buffer,
                                                      std::size_t count) {
  const auto file = files.find(output.path);
  if (output.holds != host::NameHolds::REGULAR_FILE || file == files.end()) return {0, ENOENT};
  const std::size_t n = std::min(count, file->second.size());
  std::copy_n(file->second.begin(), n, buffer);
  return {n, 0};
}

bool MemoryFileSystem::create_output(host::OutputName& found_output) {
  const std::string& output = found_output.path;  // a link of that name is replaced, not followed
  if (output.empty()) return false;
  const bool link = aliases.count(output) != 0;
  if (!link && read_only[output]) return false;
  const bool in_place = devices.count(output) != 0 || (no_new_files && !link && files.count(output) != 0);
  if (no_new_files && !in_place) return false;
  created.push_back(output);
  if (in_place) {
    files[output].clear();
    handles_.push_back({output, ""});
  } else {
    const std::string temporary = temporary_name(output);
    files[temporary].clear();
    handles_.push_back({temporary, output});
  }
  found_output.file = static_cast<host::FileHandle>(handles_.size() + 2);
  return true;
}

int MemoryFileSystem::commit_output(host::OutputName& output) {
  ++commits;
  if (fault && fault->operation == Fault::COMMIT && fault->nth == commits) return fault->error;
  Open& open = handle(output.file);
  if (!open.output_name.empty()) {
    aliases.erase(open.output_name);
    files[open.output_name] = std::move(files.at(open.name));
    files.erase(open.name);
    open.name = open.output_name;
    open.output_name.clear();
  }
  ++generations_[open.name];
  output.identity = identity(open.name);
  output.stamp = stamp(open.name);
  return 0;
}

void MemoryFileSystem::abandon_output(host::OutputName& output) {
  ++abandons;
  Open& open = handle(output.file);
  open.open = false;
  if (!open.output_name.empty()) files.erase(open.name);
}

bool MemoryFileSystem::is_directory(const host::FileName& name) {
  host::FileName directory = name;
  if (directory.bytes.ends_with('/')) directory.bytes.pop_back();  // "OUT/" is OUT
  return !directory.bytes.empty() && directories.count(target(directory)) != 0;
}

host::FileHandle create_output(host::FileSystem& file_system, const host::FileName& name) {
  host::OutputName output = file_system.find_output(name, -1);
  return file_system.create_output(output) ? output.file : -1;
}

host::NameStamp MemoryFileSystem::stamp(const std::string& name) {
  const std::uint64_t number = numbers_.emplace(name, numbers_.size() + 1).first->second;
  return {{0, number}, static_cast<std::int64_t>(generations_[name])};
}

std::optional<host::FileIdentity> MemoryFileSystem::identity(const std::string& file) {
  if (!files.count(file) && !directories.count(file)) return std::nullopt;
  return host::FileIdentity{0, numbers_.emplace(file, numbers_.size() + 1).first->second};
}

host::IoResult MemoryFileSystem::read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) {
  ++reads;
  if (fault && fault->operation == Fault::READ && fault->nth == reads) return {0, fault->error};
  const std::vector<std::uint8_t>* data = &standard_input;
  std::size_t* offset = &stdin_offset_;
  if (file != 0) {
    Open& open = handle(file);
    data = &files.at(open.name);
    offset = &open.offset;
  }
  const std::size_t n = std::min(count, data->size() - std::min(*offset, data->size()));
  std::copy_n(data->begin() + static_cast<std::ptrdiff_t>(*offset), n, buffer);
  *offset += n;
  return {n, 0};
}

std::optional<std::uint64_t> MemoryFileSystem::size(host::FileHandle file) {
  if (file == 0) return std::nullopt;
  return files.at(handle(file).name).size();
}

host::IoResult MemoryFileSystem::read_at(host::FileHandle file, std::uint64_t offset, std::uint8_t* buffer,
                                         std::size_t count) {
  ++reads;
  if (fault && fault->operation == Fault::READ && fault->nth == reads) return {0, fault->error};
  if (file == 0) return {0, ESPIPE};
  const std::vector<std::uint8_t>& data = files.at(handle(file).name);
  const std::size_t from = std::min<std::size_t>(offset, data.size());
  const std::size_t n = std::min(count, data.size() - from);
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(from), n, buffer);
  return {n, 0};
}

host::IoResult MemoryFileSystem::write(host::FileHandle file, const std::uint8_t* buffer, std::size_t count) {
  ++writes;
  if (fault && fault->operation == Fault::WRITE && fault->nth == writes) return {0, fault->error};
  const std::size_t n = std::min(count, max_write);
  write_sizes.push_back(n);
  auto& data = files.at(handle(file).name);
  data.insert(data.end(), buffer, buffer + n);
  return {n, 0};
}

host::IoResult MemoryFileSystem::write_at(host::FileHandle file, std::uint64_t offset,
                                          const std::uint8_t* buffer, std::size_t count) {
  const Open& open = handle(file);
  if (devices.count(open.name)) return {0, ESPIPE};
  auto& data = files.at(open.name);
  if (data.size() < offset + count) data.resize(offset + count);
  std::copy_n(buffer, count, data.begin() + static_cast<std::ptrdiff_t>(offset));
  return {count, 0};
}

int MemoryFileSystem::set_size(host::FileHandle file, std::uint64_t size) {
  const Open& open = handle(file);
  if (devices.count(open.name)) return EINVAL;
  files.at(open.name).resize(size);
  return 0;
}

int MemoryFileSystem::close(host::FileHandle file) {
  ++closes;
  if (fault && fault->operation == Fault::CLOSE && fault->nth == closes) return fault->error;
  if (file != 0) handle(file).open = false;
  return 0;
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

char MemoryFileSystem::separator() const { return host::host_folders().syntax().separator; }

}  // namespace upgrade::testing
