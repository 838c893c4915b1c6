// A run stopped by a break, SIGTERM or SIGHUP during the report, and by any
// signal that ends it while the copy waits for input, over an existing output: afterwards the output's name
// holds its old bytes or the complete new output, and no temporary file is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

const std::vector<std::uint8_t> OLD_OUTPUT = {'o', 'l', 'd', ' ', 'D', 'B', 'F'};

// Thirty fields: a field table of ten rows, so that the report is written in
// many pieces.
const SampleDatabase& many_fields() {
  static const SampleDatabase db = [] {
    testing::Dbase2Layout layout;
    for (int i = 0; i < 30; ++i) layout.fields.push_back({.name = "FIELD" + std::to_string(i), .length = 5});
    layout.record_count = 400;
    return database_with(layout, 400);  // 151 bytes a step: about 60 KiB of records
  }();
  return db;
}

struct Stop {
  const char* name;
  int signal_number;
};

const Stop STOPS[] = {{"break", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// The break and every signal that ends the process by its default action
// that a user or a limit sends.
const Stop WAITING_STOPS[] = {{"break", SIGINT},        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                              {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
                              {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU}};

std::vector<std::string> transcript_texts(const Session& session) {
  return texts(session.screen().transcript());
}

// The last line of the transcript that holds anything.
std::string last_text(const Session& session) {
  const std::vector<std::string> lines = transcript_texts(session);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!line->empty()) return *line;
  }
  return "";
}

bool shown(const Session& session, const std::string& text) {
  for (const std::string& line : transcript_texts(session)) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A terminal that takes the output a little at a time: the program's output
// is held and let on for a moment at a time until the screen shows `text`.
// The program is then blocked in one of the writes that follow, a few lines
// further on as the moments fall, or has ended. False when the text does not
// come.
bool run_until_shown(Session& session, const std::string& text) {
  session.hold_output(true);
  for (int moment = 0; moment < 20000; ++moment) {
    session.wait_until([] { return false; }, std::chrono::milliseconds(0));
    if (shown(session, text)) return true;
    session.hold_output(false);
    std::this_thread::sleep_for(std::chrono::microseconds(10));
    session.hold_output(true);
  }
  return false;
}

// How the run ended: by the signal, or, after a break, with status 255 (or 0
// when the run had finished before it).
void expect_stopped(const Outcome& outcome, const Stop& stop, const Session& session) {
  ASSERT_TRUE(outcome.ended) << session.screen().dump();
  if (stop.signal_number == SIGINT) {
    EXPECT_TRUE(outcome.exited && (outcome.status == 255 || outcome.status == 0)) << outcome.describe();
  } else {
    EXPECT_TRUE(!outcome.exited ? outcome.signal == stop.signal_number : outcome.status == 0)
        << outcome.describe();
  }
}

TEST(InterruptedOutput, DuringTheReportTheOldOutputOrTheNewIsLeft) {
  const Language& l = english();
  const SampleDatabase& db = many_fields();
  // Each line of the report, as the screen shows it.
  std::vector<std::string> points = {l.last_update, l.record_count, l.record_length, trimmed(l.fields_title),
                                     trimmed(l.field_heading)};
  for (int row = 0; row < 10; ++row) points.push_back("FIELD" + std::to_string(3 * row) + " ");
  const std::string header_size = l.header_size + "993" + l.bytes;
  points.push_back(header_size);

  for (const Stop& stop : STOPS) {
    for (const std::string& point : points) {
      SCOPED_TRACE(std::string(stop.name) + " after '" + point + "'");
      TempDir dir;
      dir.write("WIDE.DB2", db.input);
      dir.write("WIDE.DBF", OLD_OUTPUT);
      Session session(dir, {.program = l.program, .arguments = {"wide.db2"}});
      ASSERT_TRUE(run_until_shown(session, point)) << session.screen().dump();
      if (!shown(session, header_size)) {
        // Mid-report: the new output is being written beside the old one.
        EXPECT_EQ(dir.names().size(), 3u) << "no temporary file while the report is shown";
      }
      session.send_signal(stop.signal_number);
      session.hold_output(false);
      const Outcome outcome = session.finish();
      expect_stopped(outcome, stop, session);

      EXPECT_EQ(dir.names(), (std::vector<std::string>{"WIDE.DB2", "WIDE.DBF"}))
          << "a temporary file was left";
      const std::vector<std::uint8_t> output = dir.read("WIDE.DBF");
      EXPECT_TRUE(output == OLD_OUTPUT || output == db.expected_output) << output.size() << " bytes";
      if (!shown(session, header_size)) {
        EXPECT_EQ(output, OLD_OUTPUT) << "replaced before the report ended";
      }
      if (stop.signal_number == SIGINT && session.count_lines_starting("^C") > 0) {
        EXPECT_EQ(output, OLD_OUTPUT) << "replaced although the break came during the report";
      }
    }
  }
}

TEST(InterruptedOutput, WhileTheCopyWaitsForInputTheOldOutputIsLeft) {
  // The input comes through a FIFO, fed up to a point in the copy; the
  // program waits there for more when the signal comes. The last such point
  // is one byte short of the records: the copy reads no further than them.
  const Language& l = english();
  const SampleDatabase& db = many_fields();
  const std::string header_size = l.header_size + "993" + l.bytes;
  for (const Stop& stop : WAITING_STOPS) {
    for (const std::size_t fed : {std::size_t{20000}, std::size_t{40000}, db.input.size() - 2}) {
      SCOPED_TRACE(std::string(stop.name) + " after " + std::to_string(fed) + " bytes");
      TempDir dir;
      ASSERT_EQ(::mkfifo((dir / "WIDE.DB2").c_str(), 0644), 0);
      dir.write("WIDE.DBF", OLD_OUTPUT);
      Session session(dir, {.program = l.program, .arguments = {"wide.db2"}});
      const int fifo = open_fifo_writer(dir / "WIDE.DB2");
      ASSERT_GE(fifo, 0) << session.screen().dump();
      ASSERT_TRUE(write_all(fifo, std::vector<std::uint8_t>(db.input.begin(), db.input.begin() + fed)));
      ASSERT_TRUE(session.wait_for_text(header_size)) << session.screen().dump();
      ASSERT_TRUE(session.wait_for_key_wait()) << "the copy should wait for input";
      EXPECT_EQ(dir.names().size(), 3u) << "no temporary file while the copy waits";

      session.send_signal(stop.signal_number);
      const Outcome outcome = session.finish(std::chrono::seconds(5));
      ::close(fifo);
      ASSERT_TRUE(outcome.ended) << session.screen().dump();
      if (stop.signal_number == SIGINT) {
        EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe();
        EXPECT_EQ(last_text(session), "^C") << session.screen().dump();
        EXPECT_EQ(session.count_lines_starting("WIDE.DB2"), 0) << "no closing line after a break";
      } else {
        EXPECT_FALSE(outcome.exited) << outcome.describe();
        EXPECT_EQ(outcome.signal, stop.signal_number);
      }
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"WIDE.DB2", "WIDE.DBF"}))
          << "a temporary file was left";
      EXPECT_EQ(dir.read("WIDE.DBF"), OLD_OUTPUT);
      EXPECT_EQ(settings_difference(session.settings_before(), session.settings_now()), "");
    }
  }
}

}  // namespace
}  // namespace upgrade::e2e
