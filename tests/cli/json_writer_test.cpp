// The command-line calculator's JSON: texts escaped as RFC 8259 asks, separators where they belong.

#include "cli/json_writer.h"

#include <gtest/gtest.h>

namespace velandra::cli {
namespace {

TEST(JsonWriter, EscapesQuotesBackslashesAndControlCharacters)
{
    JsonWriter json;
    json.beginObject().field("text", "a \"b\" c\\d\ne\tf\x01").endObject();
    EXPECT_EQ(json.text(), R"({"text":"a \"b\" c\\d\u000ae\u0009f\u0001"})");
}

TEST(JsonWriter, PassesUtf8Through)
{
    JsonWriter json;
    json.beginObject().field("name", "ΔR è").endObject();
    EXPECT_EQ(json.text(), "{\"name\":\"ΔR è\"}");
}

TEST(JsonWriter, SeparatesMembersElementsAndNestedObjects)
{
    JsonWriter json;
    json.beginObject().number("a", 0.1).beginArray("list").element("x").element("y").endArray();
    json.beginObject("inner").number("b", -77).endObject().beginArray("empty").endArray().endObject();
    EXPECT_EQ(json.text(), R"({"a":0.1,"list":["x","y"],"inner":{"b":-77},"empty":[]})");
}

} // namespace
} // namespace velandra::cli
