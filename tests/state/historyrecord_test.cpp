/*
 * Checks the text forms of a single history record: the line of tabs that historyline writes and
 * parsehistoryline reads back, and the JSON object of historyjson. The tests start from one sample
 * and vary it, all in memory.
 */
#include "state/historyrecord.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

// The empty Memory input is there on purpose: it must be written as a name with nothing after the
// equals sign, and not be dropped.
historyrecord sample() {
  return {"2027-01-04T14:05:09Z",
          "quintaro",
          "/usr/share/quintaro/QUINTARO.FMT",
          "Mult",
          "24",
          "24",
          {{"FirstNo", "6"}, {"SecondNo", "4"}, {"Memory", ""}}};
}

TEST(HistoryRecord, IsOneLineOfTabsThatReadsBack) {
  const historyrecord r = sample();
  EXPECT_EQ(historyline(r),
            "2027-01-04T14:05:09Z\tquintaro\t/usr/share/quintaro/QUINTARO.FMT\tMult\t24\t24\t"
            "FirstNo=6\tSecondNo=4\tMemory=");
  EXPECT_EQ(parsehistoryline(historyline(r)), r);
  // Tabs, line ends and backslashes anywhere stay inside their field.
  historyrecord odd = r;
  odd.path = "/tmp/a\tb\nc\\d/X.FMT";
  odd.form = "x\ty";
  odd.shown = "1\\2";
  odd.inputs = {{"Note", "a\tb"}};
  const std::string line = historyline(odd);
  // A raw line end would split the record in two, because the history file holds one record to a
  // line.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(parsehistoryline(line), odd);
}

TEST(HistoryRecord, ALineThatIsNoRecordIsRefused) {
  // This line has 102 characters, so its first half ends inside the path.
  const std::string good = historyline(sample());
  // The last entry states its length of 36, because a string made from the plain literal would end
  // at the zero character.
  const std::string bad[] = {
      "",
      std::string(historyheader),
      "2027-01-04 14:05:09\tquintaro\t/a\tMult\t24\t24",
      "2027-01-04T14:05:09Z\tquintaro\t/a\tMult\t24",                 // a field short
      "2027-01-04T14:05:09Z\tquintaro\t/a\t\t24\t24",                 // no field name
      "2027-01-04T14:05:09Z\tquintaro\t/a\tMult\t24\t24\tFirstNo",    // an input without '='
      good.substr(0, good.size() / 2) + "\xc3",                       // cut inside a character
      "2027-01-04T14:05:09Z\tq\t/a\\\tMult\t24\t24",                  // a lone escape
      std::string("2027-01-04T14:05:09Z\tq\t/a\tMult\t2\0\t24", 36),  // the character 0
  };
  for (const std::string& line : bad) EXPECT_FALSE(parsehistoryline(line)) << line;
}

TEST(HistoryRecord, AsJsonEveryFieldAndTheInputsAsAnObject) {
  historyrecord r = sample();
  r.inputs = {{"Note", "say \"hi\""}};
  EXPECT_EQ(historyjson(r),
            "{\"time\": \"2027-01-04T14:05:09Z\", \"form\": \"quintaro\", \"path\": "
            "\"/usr/share/quintaro/QUINTARO.FMT\", \"field\": \"Mult\", \"text\": \"24\", "
            "\"value\": \"24\", \"inputs\": {\"Note\": \"say \\\"hi\\\"\"}}");
  // 1799020800 is midnight UTC of that day, and the other 50400 seconds are 14 hours. The result
  // must not shift with the machine's time zone.
  EXPECT_EQ(isotime(1799071200), "2027-01-04T14:00:00Z");
}

}  // namespace
}  // namespace quintaro
