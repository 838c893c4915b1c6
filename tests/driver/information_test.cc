#include "driver/information.h"

#include <gtest/gtest.h>

#include <string>

#include "console/messages.h"

namespace upgrade::driver {
namespace {

using Request = CommandLine::Request;

TEST(Information, VersionIsTheBannerNoticeOnOneLine) {
  EXPECT_EQ(information_text(Request::VERSION, console::ENGLISH_MESSAGES),
            std::string(console::ENGLISH_MESSAGES.MSG_NOTICE) + "\n");
}

TEST(Information, HelpIsTheUsageInShortPlainLines) {
  const std::string text = information_text(Request::HELP, console::ENGLISH_MESSAGES);
  // Its words are the usage text's (messages_test.cc holds them).
  EXPECT_EQ(text, std::string(console::ENGLISH_MESSAGES.MSG_USAGE));
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
  }
}

TEST(Information, TablesTextsBecomeUtf8) {
  EXPECT_EQ(utf8_text("Gr\x94\xE1"
                      "e\n"),
            "Größe\n");
  EXPECT_EQ(utf8_text(""), "");
}

}  // namespace
}  // namespace upgrade::driver
