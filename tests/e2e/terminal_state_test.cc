// However the program ends, the terminal is left with the settings and the
// rendition it had before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <regex>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

struct WayOut {
  const char* name;
  std::vector<std::string> arguments;
  bool capture_stdout = false;
  // Run before the program starts.
  std::function<void(const TempDir&)> prepare;
  // Brings the run to its end; the input database is PRICES.DB2.
  std::function<void(Session&, const TempDir&, const Language&)> drive;
  int exit_status = -1;  // or, when negative:
  int signal = 0;
  // Started as a script starts a job in the background: SIGINT ignored.
  bool break_ignored = false;
};

void PrintTo(const WayOut& t, std::ostream* out) { *out << t.name; }

void type_at_prompt(Session& session, const Language& l) {
  ASSERT_TRUE(session.wait_for_prompt(l.prompt)) << session.screen().dump();
  session.type("pri");
  // The name is echoed in bold, so the terminal is in raw mode with a bold
  // pen at this point.
  ASSERT_TRUE(session.wait_for_text(l.prompt + "pri")) << session.screen().dump();
  ASSERT_TRUE(session.screen().pen_bold());
  ASSERT_TRUE(session.wait_for_key_wait());
}

// Replaces PRICES.DB2 by a FIFO and feeds it until the program copies the
// records, then leaves the copy waiting for more.
void hold_the_copy(Session& session, const TempDir& dir, const Language& l, int signal_number) {
  const int fifo = open_fifo_writer(dir / "SLOW.DB2");
  ASSERT_GE(fifo, 0) << session.screen().dump();
  const SampleDatabase db = database_with(sample_database().layout, 200);
  write_all(fifo, std::vector<std::uint8_t>(db.input.begin(), db.input.begin() + 20000));
  EXPECT_TRUE(session.wait_for_text(trimmed(l.header_size + "161" + l.bytes))) << session.screen().dump();
  session.send_signal(signal_number);
  const Outcome outcome = session.finish();
  ::close(fifo);
  EXPECT_TRUE(outcome.ended);
}

std::vector<WayOut> ways_out() {
  std::vector<WayOut> ways = {
      {.name = "Completed", .arguments = {"prices.db2"}, .drive = {}, .exit_status = 0},
      {.name = "Refusal", .arguments = {"missing.db2"}, .drive = {}, .exit_status = 1},
      {.name = "BreakAtPrompt",
       .drive =
           [](Session& s, const TempDir&, const Language& l) {
             type_at_prompt(s, l);
             s.type("\x03");
           },
       .exit_status = 255},
      {.name = "RunTimeError",
       .arguments = {"prices.db2"},
       .capture_stdout = true,
       .prepare =
           [](const TempDir& dir) {
             // A device under the output's name is written in place: a full disk.
             if (!testing::make_full_device(dir / "PRICES.DBF")) GTEST_SKIP() << "no device node here";
           },
       .exit_status = 28},
      {.name = "SigtermAtPrompt",
       .drive =
           [](Session& s, const TempDir&, const Language& l) {
             type_at_prompt(s, l);
             s.send_signal(SIGTERM);
           },
       .signal = SIGTERM},
      {.name = "SighupAtPrompt",
       .drive =
           [](Session& s, const TempDir&, const Language& l) {
             type_at_prompt(s, l);
             s.send_signal(SIGHUP);
           },
       .signal = SIGHUP},
      {.name = "SigtermDuringCopy",
       .arguments = {"slow.db2"},
       .drive = [](Session& s, const TempDir& dir, const Language& l) { hold_the_copy(s, dir, l, SIGTERM); },
       .signal = SIGTERM},
      {.name = "SighupDuringCopy",
       .arguments = {"slow.db2"},
       .drive = [](Session& s, const TempDir& dir, const Language& l) { hold_the_copy(s, dir, l, SIGHUP); },
       .signal = SIGHUP},
      // A break ignored at the start stays ignored: the run goes on.
      {.name = "IgnoredBreakAtPrompt",
       .drive =
           [](Session& s, const TempDir&, const Language& l) {
             type_at_prompt(s, l);
             s.send_signal(SIGINT);
             ASSERT_TRUE(s.wait_for_key_wait());
             s.type("ces.db2\r");
             EXPECT_TRUE(s.wait_for_text("PRICES.DB2" + l.join + "PRICES.DBF")) << s.screen().dump();
           },
       .exit_status = 0,
       .break_ignored = true},
  };
  // A fault of the program itself, at the prompt and during the copy.
  struct Fault {
    const char* at_prompt;
    const char* during_copy;
    int signal_number;
  };
  const Fault faults[] = {
      {"SigsegvAtPrompt", "SigsegvDuringCopy", SIGSEGV}, {"SigabrtAtPrompt", "SigabrtDuringCopy", SIGABRT},
      {"SigbusAtPrompt", "SigbusDuringCopy", SIGBUS},    {"SigfpeAtPrompt", "SigfpeDuringCopy", SIGFPE},
      {"SigillAtPrompt", "SigillDuringCopy", SIGILL},    {"SigtrapAtPrompt", "SigtrapDuringCopy", SIGTRAP},
      {"SigsysAtPrompt", "SigsysDuringCopy", SIGSYS}};
  for (const Fault& f : faults) {
    const int fault = f.signal_number;
    ways.push_back({.name = f.at_prompt,
                    .drive =
                        [fault](Session& s, const TempDir&, const Language& l) {
                          type_at_prompt(s, l);
                          s.send_signal(fault);
                        },
                    .signal = fault});
    ways.push_back({.name = f.during_copy,
                    .arguments = {"slow.db2"},
                    .drive = [fault](Session& s, const TempDir& dir,
                                     const Language& l) { hold_the_copy(s, dir, l, fault); },
                    .signal = fault});
  }
  return ways;
}

class TerminalState : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalState, IsRestoredAfterTheRun) {
  const WayOut& t = GetParam();
  const Language& l = english();
  TempDir dir;
  dir.write("PRICES.DB2", sample_database().input);
  ASSERT_EQ(::mkfifo((dir / "SLOW.DB2").c_str(), 0644), 0);

  if (t.prepare) t.prepare(dir);
  if (IsSkipped()) return;

  Options options{.program = l.program, .arguments = t.arguments, .capture_stdout = t.capture_stdout};
  if (t.break_ignored) {
    options.program = "/bin/sh";
    options.arguments = {"-c", "trap '' INT; exec \"$0\" \"$@\"", l.program};
    options.arguments.insert(options.arguments.end(), t.arguments.begin(), t.arguments.end());
  }
  Session session(dir, options);
  if (t.drive) t.drive(session, dir, l);
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.ended) << outcome.describe() << "\n" << session.screen().dump();
  if (t.signal != 0) {
    EXPECT_FALSE(outcome.exited) << outcome.describe();
    EXPECT_EQ(outcome.signal, t.signal) << outcome.describe();
  } else {
    EXPECT_TRUE(outcome.exited && outcome.status == t.exit_status) << outcome.describe();
  }

  EXPECT_EQ(settings_difference(session.settings_before(), session.settings_now()), "");
  EXPECT_FALSE(session.screen().pen_bold()) << "the rendition is left bold";

  if (std::string(t.name) == "RunTimeError") {
    // Standard output redirected holds the dialogue, then the report.
    const std::string out = session.standard_output();
    EXPECT_TRUE(std::regex_search(out, std::regex("\nRuntime error 028 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$")))
        << "standard output: '" << out << "'";
    EXPECT_NE(out.find("\n" + l.last_update + "7.3.1988\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("PRICES.DB2" + l.join), std::string::npos) << "no closing line";
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalState, ::testing::ValuesIn(ways_out()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace upgrade::e2e
