#include "console/console.h"

#include <charconv>

#include "console/controls.h"
#include "host/break_flag.h"
#include "host/screen_flags.h"

namespace upgrade::console {

// The line editor's keys and echo: the console's break test, its notices of
// a resize and a stop, and its output rules.
class Console::LineEcho final : public LineEditor::Echo {
 public:
  LineEcho(Console& console, KeyDecoder& keys) : console_(console), keys_(keys) {}

  Key next_key() override {
    console_.check_break();  // a break during the last echo, before waiting for a key
    console_.follow_terminal(true);
    console_.flush();
    const Key key = keys_.next();
    console_.check_break();
    return key;
  }

  void put(std::uint8_t byte) override {
    std::string out;
    console_.put(byte, out);
    console_.buffer_.append(out);
  }

  void erase() override {
    std::string out;
    if (console_.interactive_) {
      console_.screen_.erase_back(out);
    } else {
      for (std::uint8_t byte : {BACK, std::uint8_t{' '}, BACK}) console_.plain_.put(byte, out);
    }
    console_.buffer_.append(out);
  }

  void end_line() override {
    std::string out;
    console_.put(CR, out);
    console_.put(LF, out);
    console_.buffer_.append(out);
    console_.check_break();
  }

 private:
  Console& console_;
  KeyDecoder& keys_;
};

Console::Console(host::Terminal& terminal)
    : terminal_(terminal),
      interactive_(terminal.is_interactive()),
      buffer_(terminal),
      screen_(terminal.width()) {
  host::clear_break();
  host::take_resize();  // the width was just read
  host::take_resume();
  scratch_.reserve(256);
}

Console::~Console() {
  if (interactive_) buffer_.append(screen_.bright(false));
  flush();
}

void Console::flush() { buffer_.flush(); }

void Console::put(std::uint8_t byte, std::string& out) {
  if (interactive_) {
    screen_.put(byte, out);
  } else {
    plain_.put(byte, out);
  }
}

void Console::output(std::string_view text) {
  if (!interactive_) {
    // A plain stream has no screen to follow: the notices of a resize and a
    // stop wait for the next key wait, which takes them.
    plain_.write(text, buffer_);
    check_break();
    return;
  }
  follow_terminal(false);
  scratch_.clear();
  screen_.write(text, scratch_);
  buffer_.append(scratch_);
  check_break();
}

void Console::follow_terminal(bool editing) {
  const bool resumed = host::take_resume();
  bool resized = host::take_resize();
  if (!interactive_) return;
  if (resized) resized = screen_.set_width(terminal_.width());
  if (editing && (resumed || resized)) {
    std::string out;
    screen_.redraw(!resumed, resumed, editor_.typed(), out);
    buffer_.append(out);
  } else if (resumed) {
    buffer_.append(screen_.rendition_after_stop());
  }
}

void Console::write_text(std::string_view text) { output(text); }

void Console::write_host_text(std::string_view text) {
  follow_terminal(false);
  scratch_.clear();
  if (interactive_) {
    screen_.write_host(text, scratch_);
  } else {
    plain_.write_host(text, scratch_);
  }
  buffer_.append(scratch_);
  check_break();
}

void Console::write_char(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  output(std::string_view(&c, 1));
}

void Console::write_number(std::uint16_t value) {
  char digits[5];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  output(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void Console::end_line() { output("\r\n"); }

void Console::bright_on() {
  const std::string_view change = screen_.bright(true);
  if (interactive_) buffer_.append(change);
}

void Console::bright_off() {
  const std::string_view change = screen_.bright(false);
  if (interactive_) buffer_.append(change);
}

void Console::check_break() {
  if (!host::break_pending()) return;
  host::clear_break();
  terminal_.discard_input();
  std::string out;
  for (std::uint8_t byte : {std::uint8_t{'^'}, std::uint8_t{'C'}, CR, LF}) put(byte, out);
  buffer_.append(out);
  flush();
  throw BreakKey{};
}

std::string Console::read_line() {
  KeyDecoder keys(terminal_);
  host::take_resize();  // the width is read here in any case
  screen_.set_width(terminal_.width());
  follow_terminal(false);
  terminal_.begin_line_input();
  struct LeaveLineInput {
    host::Terminal& terminal;
    ~LeaveLineInput() { terminal.end_line_input(); }
  } leave{terminal_};
  LineEcho echo(*this, keys);
  return editor_.read_line(echo);
}

}  // namespace upgrade::console
