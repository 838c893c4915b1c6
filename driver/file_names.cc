#include "driver/file_names.h"

#include "host/file_name.h"
#include "text/upper_case.h"

namespace upgrade::driver {
namespace {

// Where the last component of `path` begins: after the last of `separators`,
// or at 0 without one.
std::size_t last_component_at(std::string_view path, std::string_view separators) {
  const std::size_t separator = path.find_last_of(separators);
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

std::string derive_output_name(std::string_view input_name, std::string_view extension) {
  if (input_name.empty()) return std::string(extension);
  const std::size_t component = last_component_at(input_name, "/\\");
  // A leading '.' (a hidden file's) belongs to the name; the extension
  // begins at the next one.
  const std::size_t starts_with_dot = component < input_name.size() && input_name[component] == '.' ? 1 : 0;
  const std::size_t dot = input_name.find('.', component + starts_with_dot);
  std::string name(input_name.substr(0, dot == std::string_view::npos ? input_name.size() : dot));
  return name.append(".").append(extension);
}

std::string output_beside(std::string_view found_input, std::string_view extension) {
  const std::size_t component = last_component_at(found_input, "/");
  std::string name(found_input);
  std::string last = name.substr(component);
  text::upper_case(last);
  return derive_output_name(name.substr(0, component) + last, extension);
}

std::string output_in(std::string_view directory, std::string_view found_input, std::string_view extension) {
  std::string last(found_input.substr(last_component_at(found_input, "/")));
  text::upper_case(last);
  return join_path(directory, derive_output_name(last, extension), '/');
}

std::string join_path(std::string_view directory, std::string_view name, char separator) {
  std::string path(directory);
  // A drive alone ("C:") stands for its current folder.
  const bool drive = path.size() == 2 && path[1] == ':';
  if (!path.empty() && !drive && path.back() != '/' && path.back() != '\\') path += separator;
  return path.append(name);
}

std::optional<std::size_t> given_folder_length(std::string_view given, std::string_view found,
                                               std::string_view separators) {
  std::size_t given_folders = 0, found_folders = 0;
  for (const char c : given) given_folders += separators.find(c) != std::string_view::npos;
  for (const char c : found) found_folders += separators.find(c) != std::string_view::npos;
  if (given_folders != found_folders) return std::nullopt;
  return last_component_at(given, separators);
}

std::string_view last_component(std::string_view name) { return name.substr(last_component_at(name, "/\\")); }

}  // namespace upgrade::driver
