/*
 * Checks how keyboard bytes become key events: decodekey for an ordinary byte, decodeextkey for
 * the byte that follows a 0, and readkey, which takes the bytes off the console itself. The two
 * decoders are driven by tables of codes and expected events, while readkey runs on bytes queued
 * in a memory backend.
 */
#include "keyboard/readkey.h"

#include <gtest/gtest.h>

#include <string>

#include "keyboard/keyprinter.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

using k = keykind;

// 10 and 19 stay characters although they are control codes, while 13 and 27 have kinds of their
// own. Codes 0 and 26 are left to the readkey test.
TEST(DecodeKey, OrdinaryBytes) {
  struct row {
    int code;
    keyevent event;
  } rows[] = {
      {13, keyevent::of(k::cr)},       {27, keyevent::of(k::esc)},
      {3, keyevent::of(k::break_)},    {9, keyevent::of(k::tab)},
      {8, keyevent::of(k::bdel)},      {127, keyevent::of(k::ctrlbdel)},
      {1, keyevent::character(1)},     {255, keyevent::character(255)},
      {'7', keyevent::character('7')}, {10, keyevent::character(10)},
      {19, keyevent::character(19)},   {128, keyevent::character(128)},
  };
  memorybackend mb;
  console con(mb);
  for (const auto& r : rows)
    EXPECT_EQ(decodekey(con, static_cast<std::uint8_t>(r.code)), r.event) << "code " << r.code;
}

// 69 and 84 both give function key 11: 69 - 58 = 11 and 84 - 73 = 11. 58, 70 and 104 lie just
// outside the runs of function keys and must give otherspec, as must 13, which is cr only as an
// ordinary byte.
TEST(DecodeKey, ExtendedCodes) {
  struct row {
    int code;
    keyevent event;
  } rows[] = {
      {15, keyevent::of(k::btab)},       {83, keyevent::of(k::del)},
      {82, keyevent::of(k::ins)},        {72, keyevent::of(k::up)},
      {80, keyevent::of(k::down)},       {75, keyevent::of(k::left)},
      {77, keyevent::of(k::right)},      {73, keyevent::of(k::pgup)},
      {81, keyevent::of(k::pgdn)},       {79, keyevent::of(k::end)},
      {71, keyevent::of(k::home)},       {115, keyevent::of(k::ctrlleft)},
      {116, keyevent::of(k::ctrlright)}, {117, keyevent::of(k::ctrlend)},
      {118, keyevent::of(k::ctrlpgdn)},  {119, keyevent::of(k::ctrlhome)},
      {132, keyevent::of(k::ctrlpgup)},  {59, keyevent::fkey(1)},
      {68, keyevent::fkey(10)},          {69, keyevent::fkey(11)},
      {84, keyevent::fkey(11)},          {93, keyevent::fkey(20)},
      {94, keyevent::fkey(21)},          {103, keyevent::fkey(30)},
      {70, keyevent::of(k::otherspec)},  {104, keyevent::of(k::otherspec)},
      {58, keyevent::of(k::otherspec)},  {0, keyevent::of(k::otherspec)},
      {13, keyevent::of(k::otherspec)},  {255, keyevent::of(k::otherspec)},
  };
  for (const auto& r : rows)
    EXPECT_EQ(decodeextkey(static_cast<std::uint8_t>(r.code)), r.event) << "code " << r.code;
}

TEST(ReadKey, ExtendedKeyIsDecodedFromTheNextByte) {
  memorybackend mb;
  console con(mb);
  // The length 6 is needed because the text holds zero bytes, where a plain C string would end.
  // "\x1a" and "a" stay separate literals, since "\x1aa" would be read as one hex escape.
  mb.typeahead(
      std::string("\0\x4b"
                  "\0\0"
                  "\x1a"
                  "a",
                  6));
  EXPECT_EQ(readkey(con), keyevent::of(k::left));
  EXPECT_EQ(readkey(con), keyevent::of(k::otherspec)) << "0 then 0: never a char with code 0";
  EXPECT_EQ(readkey(con), std::nullopt) << "Ctrl-Z gives no event";
  EXPECT_EQ(readkey(con), keyevent::character('a'));
}

// The tables above depend on this: if payloads were ignored, a row expecting function key 10 would
// also accept 11.
TEST(KeyEvent, EqualityComparesPayloads) {
  EXPECT_EQ(keyevent::fkey(10), keyevent::fkey(10));
  EXPECT_NE(keyevent::fkey(10), keyevent::fkey(11));
  EXPECT_NE(keyevent::character('a'), keyevent::character('b'));
  EXPECT_NE(keyevent::of(k::cr), keyevent::of(k::esc));
}

}  // namespace
}  // namespace quintaro
