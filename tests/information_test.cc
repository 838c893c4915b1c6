#include "driver/information.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.h"

namespace upgrade::driver {
namespace {

std::optional<std::string> answer(const std::vector<std::string>& arguments) {
  return information_text(arguments);
}

TEST(Information, OnlyTheSoleArgumentsHelpAndVersionAreAnswered) {
  // Everything else is a file name, as before.
  const std::vector<std::vector<std::string>> names = {
      {},           {"prices.db2"}, {"--HELP"}, {"-h"},          {"--help="},     {"./--help"},
      {"--versio"}, {"-V"},         {""},       {"--help", "x"}, {"x", "--help"}, {"--version", "--help"},
  };
  for (const auto& arguments : names) {
    EXPECT_FALSE(answer(arguments).has_value()) << (arguments.empty() ? "(none)" : arguments[0]);
  }
}

TEST(Information, VersionIsTheBannerNoticeOnOneLine) {
  EXPECT_EQ(answer({"--version"}), std::string(console::message_text(console::MSG_NOTICE)) + "\n");
}

TEST(Information, HelpIsTheUsageInShortPlainLines) {
  const auto text = answer({"--help"});
  ASSERT_TRUE(text.has_value());
  // Its words are the usage text's (messages_test.cc holds them).
  EXPECT_EQ(*text, std::string(console::message_text(console::MSG_USAGE)));
  EXPECT_EQ(text->back(), '\n');
  EXPECT_EQ(text->find('\r'), std::string::npos);
  std::size_t start = 0;
  for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << text->substr(start, end - start);
  }
}

}  // namespace
}  // namespace upgrade::driver
