// The break key: at the prompt it ends the run at once; during the copy it
// waits for the conversion to finish.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

class BreakAtPrompt : public ::testing::TestWithParam<Language> {};

TEST_P(BreakAtPrompt, ShowsCaretCAfterTheTypedTextAndEndsWith255) {
  const Language& l = GetParam();
  TempDir dir;
  dir.write("ABC.DB2", sample_database().input);

  Session session(dir, {.program = l.program});
  ASSERT_TRUE(session.wait_for_prompt(l.prompt)) << session.screen().dump();
  session.type("abc.db2");
  // The typed text is on the screen before the break, so that nothing the
  // interrupt character flushes is still on its way.
  ASSERT_TRUE(session.wait_for_text(l.prompt + "abc.db2")) << session.screen().dump();
  ASSERT_TRUE(session.wait_for_key_wait());
  session.type("\x03");
  const Outcome outcome = session.finish();
  EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe();

  const Screen& screen = session.screen();
  EXPECT_EQ(screen.row(3).text(), l.prompt + "abc.db2^C") << screen.dump();
  EXPECT_EQ(screen.cursor(), std::make_pair(4, 0));
  EXPECT_EQ(screen.row(4).text(), "");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"ABC.DB2"});
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, BreakAtPrompt, ::testing::ValuesIn(both_languages()),
                         [](const auto& info) { return std::string(info.param.name); });

// A break that comes while the echo of a key is being written is tested
// after that output, not left waiting for the next key.
TEST(BreakAtPrompt, ABreakDuringTheEchoOfAKeyTakesEffect) {
  const Language& l = english();
  TempDir dir;
  Session session(dir, {.program = l.program});
  ASSERT_TRUE(session.wait_for_prompt(l.prompt)) << session.screen().dump();
  session.type("ab");
  ASSERT_TRUE(session.wait_for_text(l.prompt + "ab")) << session.screen().dump();
  ASSERT_TRUE(session.wait_for_key_wait());

  session.hold_output(true);
  session.type("c");
  ASSERT_TRUE(session.wait_for_system_call({SYS_write})) << "the echo of c should be held";
  session.send_signal(SIGINT);
  session.hold_output(false);

  const Outcome outcome = session.finish(std::chrono::seconds(5));
  EXPECT_TRUE(outcome.exited && outcome.status == 255)
      << outcome.describe() << ": the break was not tested after the echo\n" << session.screen().dump();
  EXPECT_EQ(session.screen().row(3).text(), l.prompt + "abc^C");
}

TEST(BreakDuringCopy, TheConversionFinishesThenCaretCFollowsTheFirstTextOfTheClosingLine) {
  const Language& l = english();
  TempDir dir;
  // Enough records that the copy needs further blocks of the input after
  // the first 16384 bytes; the input comes through a FIFO, so the copy
  // waits for the test to feed the rest.
  const SampleDatabase db = database_with(sample_database().layout, 400);
  ASSERT_GT(db.input.size(), 40000u);
  ASSERT_EQ(::mkfifo((dir / "SLOW.DB2").c_str(), 0644), 0);

  Session session(dir, {.program = l.program, .arguments = {"slow.db2"}});
  const int fifo = open_fifo_writer(dir / "SLOW.DB2");
  ASSERT_GE(fifo, 0) << session.screen().dump();
  const std::size_t first = 20000;
  ASSERT_TRUE(write_all(fifo, std::vector<std::uint8_t>(db.input.begin(), db.input.begin() + first)));
  ASSERT_TRUE(session.wait_for_text(trimmed(l.header_size + "161" + l.bytes))) << session.screen().dump();

  session.send_signal(SIGINT);
  ASSERT_TRUE(write_all(fifo, std::vector<std::uint8_t>(db.input.begin() + first, db.input.end())));
  ::close(fifo);
  const Outcome outcome = session.finish();
  EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe() << "\n" << session.screen().dump();

  // The break is tested after each text the console writes: the first one
  // after the copy is the input name that opens the closing line.
  const Screen& screen = session.screen();
  EXPECT_EQ(screen.row(13).text(), trimmed(l.header_size + "161" + l.bytes));
  EXPECT_EQ(screen.row(14).text(), "SLOW.DB2^C") << screen.dump();
  EXPECT_EQ(screen.cursor(), std::make_pair(15, 0));
  EXPECT_EQ(dir.read("SLOW.DBF"), db.expected_output);
}

}  // namespace
}  // namespace upgrade::e2e
