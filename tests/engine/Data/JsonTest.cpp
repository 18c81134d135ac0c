/*
 * Tests ParseJson as a plain function: text goes in, and either a value or a one-line error comes
 * out. Success, failure and repeated keys each have a table of cases. Repeated keys are no
 * failure; they are logged, and just when the caller passes a source name. DocumentType is checked
 * separately on values that are already parsed.
 */
#include "Engine/Data/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"

namespace Engine {
namespace {

using nlohmann::json;

// Nested(2) gives "[[]]", so the argument is the exact depth.
std::string Nested(int depth) {
  const auto n = static_cast<std::size_t>(depth);
  return std::string(n, '[') + std::string(n, ']');
}

TEST(ParseJsonTest, GoodTextReadsWithCommentsAByteOrderMarkAndNestingUpToTheLimit) {
  // 18446744073709551615 is the largest 64-bit unsigned value and must not be rounded into a
  // double. The last case sits exactly on the depth limit, which is still allowed.
  const struct {
    std::string Text;
    json Expected;
  } cases[] = {
      {R"({"a": [1, 2.5, "x", true, null]} // trailing comment)", {{"a", {1, 2.5, "x", true, nullptr}}}},
      {"\xEF\xBB\xBF/* lead */ {\"a\": {}}", {{"a", json::object()}}},
      {"18446744073709551615", json(18446744073709551615ull)},
      {Nested(MaxJsonDepth), json::parse(Nested(MaxJsonDepth))},
  };
  for (const auto& c : cases) {
    json out;
    std::string error;
    EXPECT_TRUE(ParseJson(c.Text, out, error)) << c.Text.substr(0, 40) << ": " << error;
    EXPECT_EQ(out, c.Expected) << c.Text.substr(0, 40);
  }
}

TEST(ParseJsonTest, BadTextIsOneLineGivingTheLineAndColumnOrTheLimit) {
  // Lines and columns count from 1: in {"a": 1} 2 the stray 2 is the tenth character. The last
  // text is also unbalanced, but the depth is reported because the limit is passed long before the
  // text ends.
  const struct {
    std::string Text;
    const char* Expected;
  } cases[] = {
      {"{\n  \"a\": 1,\n  x}", "line 3, column 3"},
      {"{\"a\": 1} 2", "line 1, column 10"},
      {"", "line 1, column 1"},
      {Nested(MaxJsonDepth + 1), "arrays and objects nested deeper than 256 levels"},
      {std::string(100001, '[') + std::string(100000, ']'), "deeper than 256 levels"},  // one bracket left open
  };
  for (const auto& c : cases) {
    // A marker value that shows a failed parse leaves the output alone.
    json out = "untouched";
    std::string error;
    EXPECT_FALSE(ParseJson(c.Text, out, error)) << c.Text.substr(0, 40);
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The library's own prefix must not reach the message.
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    EXPECT_EQ(out, "untouched");
  }
}

TEST(ParseJsonTest, ARepeatedKeyKeepsTheLastValueAndIsNamedByItsObjectsPointer) {
  // Paths are JSON pointers, in which a "/" inside a key is written "~1"; the repeated key itself
  // is printed as it stands. The root object appears as "/".
  const struct {
    const char* Text;
    json Expected;
    const char* Line;
  } cases[] = {
      {R"({"a": 1, "a": 2})", {{"a", 2}}, R"(doc.json: /: key "a" is given twice; the last one is used)"},
      {R"({"x": [0, {"k": [1], "k": {"m": 3}}]})", {{"x", {0, {{"k", {{"m", 3}}}}}}}, R"(doc.json: /x/1: key "k")"},
      {R"({"a/b": {"~": 0, "~": 1}})", {{"a/b", {{"~", 1}}}}, R"(doc.json: /a~1b: key "~")"},
  };
  for (const auto& c : cases) {
    json out;
    std::string error;
    {
      LogCapture quiet;
      EXPECT_TRUE(ParseJson(c.Text, out, error));
      EXPECT_TRUE(quiet.Errors().empty()) << "without a source nothing is logged";
    }
    EXPECT_EQ(out, c.Expected);
    // Created after the parse without a source, so it sees the second parse alone.
    LogCapture capture;
    EXPECT_TRUE(ParseJson(c.Text, out, error, "doc.json"));
    ASSERT_EQ(capture.Errors().size(), 1u) << c.Text;
    EXPECT_TRUE(capture.HasError(c.Line)) << capture.Errors()[0];
  }
}

TEST(DocumentTypeTest, OnlyAStringTypeIsAType) {
  EXPECT_EQ(DocumentType(json::parse(R"({"type": "Scene"})")), "Scene");
  // A missing type, a type of another kind, and documents that are not objects all give an empty
  // string instead of throwing.
  for (const char* text : {R"({"type": 0})", R"({"type": ["Scene"]})", R"({"kind": "Scene"})", R"(["type"])", "null"}) {
    EXPECT_EQ(DocumentType(json::parse(text)), "") << text;
  }
}

}  // namespace
}  // namespace Engine
