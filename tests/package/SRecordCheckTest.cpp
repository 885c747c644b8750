/*
 * Checks SRecordChecker, which takes S-record text in pieces through Feed and gives an
 * SRecordReport from Finish. The report holds the count of lines, the count of records per type,
 * the span of data addresses and the first fault with its line number. The Check helper feeds a
 * text whole or in fixed-size pieces, so the same text can be read with its piece ends falling
 * anywhere. DescribeSRecordFault turns a report into a message, and CheckSRecordFile runs the same
 * check over a file or a byte range of it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fakes/PackageWorkspace.h"
#include "package/SRecordCheck.h"

namespace zefra::test {
namespace {

SRecordReport Check(const std::string& text, size_t chunk = 0) {
  SRecordChecker c;
  // Chunk 0 means one Feed of the whole text. An empty text still gets a step of 1 so the loop
  // cannot spin, but then no Feed runs and only Finish is called.
  if (chunk == 0) chunk = text.size() ? text.size() : 1;
  for (size_t at = 0; at < text.size(); at += chunk) {
    // The last piece is cut to what is left: 16 bytes in chunks of 7 are fed as 7, 7 and 2.
    c.Feed(text.data() + at, std::min(chunk, text.size() - at));
  }
  return c.Finish();
}

// An S1 record of 3 data bytes at 0x1000: count 06, address 1000, data 010203, checksum E3.
const char* const kGood = "S1061000010203E3";

TEST(SRecordCheck, WellFormedImagesPassWhateverTheirLineEnds) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF", std::string("S00600004844521B\r\nS1061000010203E3\r\nS9030000FC\r\n")},
      {"LF", std::string("S00600004844521B\nS1061000010203E3\nS9030000FC\n")},
      {"CR CR LF", std::string("S00600004844521B\r\r\nS1061000010203E3\r\r\nS9030000FC\r\r\n")},
      {"no line end at the end", std::string("S00600004844521B\r\nS1061000010203E3\r\nS9030000FC")},
      {"trailing blanks", std::string("S00600004844521B  \t\r\nS1061000010203E3 \nS9030000FC\t\n")},
      {"lower-case hex digits", std::string("S00600004844521b\nS1061000010203e3\nS9030000fc\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is read whole, byte by byte and in pieces of 7. This splits CR LF pairs and
    // records across Feed calls, and the report must not change.
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{7}}) {
      const SRecordReport r = Check(c.text, chunk);
      EXPECT_TRUE(r.Ok()) << r.faultLine << ": " << r.fault;
      EXPECT_EQ(r.lines, 3u);
      EXPECT_EQ(r.records[0], 1u);
      EXPECT_EQ(r.records[1], 1u);
      EXPECT_EQ(r.records[9], 1u);
      EXPECT_TRUE(r.hasAddresses);
      EXPECT_EQ(r.lowAddress, 0x1000u);
      // The three data bytes at 0x1000 end at 0x1002. The S0 and S9 records carry address 0, yet
      // the low address stays 0x1000, so only data records set the span.
      EXPECT_EQ(r.highAddress, 0x1002u);
    }
  }
}

TEST(SRecordCheck, AnEmptyImagePasses) {
  const SRecordReport r = Check("");
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.lines, 0u);
  EXPECT_FALSE(r.hasAddresses);
}

TEST(SRecordCheck, TheFirstFaultIsNamedWithItsLine) {
  const struct {
    std::string bad;
    const char* fault;
  } cases[] = {
      {"S1061000010203E4", "checksum mismatch"},
      {"S1071000010203E3", "byte count 7 but 6 bytes follow"},
      {"S1061000010203E", "odd number of hex digits"},
      {"S1061000010G03E3", "not a hex digit in column 12"},
      {"X1061000010203E3", "not an S-record"},
      {" S1061000010203E3", "not an S-record"},
      {"SX061000010203E3", "unknown record type"},
      {"S", "unknown record type"},
      {"S1", "no byte count"},
      {"S4030000FC", "reserved record type S4"},
      {"S304000000FB", "record too short for its type"},
      {"", "empty line"},
      {"S1" + std::string(700, '0'), "line too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    const std::string text = std::string(kGood) + "\r\n" + c.bad + "\r\n" + kGood + "\r\n" +
                             "S1061000010203E4\r\n";
    const SRecordReport r = Check(text);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.faultLine, 2u);
    EXPECT_EQ(r.fault, c.fault);
    // Reading goes on after the fault: all four lines are counted, while neither faulty S1 record
    // adds to records[1].
    EXPECT_EQ(r.lines, 4u);
    EXPECT_EQ(r.records[1], 2u) << "the good records are still counted";
    EXPECT_EQ(DescribeSRecordFault("fw.s37", r), std::string("fw.s37 line 2: ") + c.fault);
  }
}

// Common tools end images in an empty line or a DOS end-of-file byte: no record is lost by
// either, so they pass, and the report says what was found. Anything after them is a fault.
TEST(SRecordCheck, TrailingEmptyLinesAndAFinalEndOfFileBytePass) {
  const std::string image = MakeSRecords(3, 1);  // 5 lines, CR LF
  const struct {
    const char* name;
    std::string tail;
    uint64_t emptyLines;
    bool eofByte;
    uint64_t lines;
  } passing[] = {
      {"one empty line", "\r\n", 1, false, 6},
      {"two empty lines, the last without LF", "\r\n\r", 2, false, 7},
      {"0x1A alone", "\x1A", 0, true, 6},
      {"empty line, 0x1A, CR LF", "\r\n\x1A\r\n", 1, true, 7},
  };
  for (const auto& c : passing) {
    SCOPED_TRACE(c.name);
    for (size_t chunk : {size_t{0}, size_t{1}}) {
      // The line count is the image's five plus each line of the tail. For example, "\r\n\r" adds
      // an empty line and a last line ended by a lone CR, giving 5 + 2 = 7.
      const SRecordReport r = Check(image + c.tail, chunk);
      EXPECT_TRUE(r.Ok()) << r.faultLine << ": " << r.fault;
      EXPECT_EQ(r.trailingEmptyLines, c.emptyLines);
      EXPECT_EQ(r.endOfFileByte, c.eofByte);
      EXPECT_EQ(r.lines, c.lines);
      EXPECT_EQ(r.records[3], 3u);
    }
  }
  // The last record itself may carry the byte.
  const SRecordReport last = Check(image.substr(0, image.size() - 2) + "\x1A");
  EXPECT_TRUE(last.Ok()) << last.fault;
  EXPECT_EQ(last.records[7], 1u);

  const struct {
    const char* name;
    std::string tail;
    uint64_t line;
    const char* fault;
  } failing[] = {
      {"a record after an empty line", "\r\n" + std::string(kGood) + "\r\n", 6, "empty line"},
      {"a record after 0x1A", "\x1A\r\n" + std::string(kGood) + "\r\n", 7,
       "bytes after the end-of-file byte 0x1A"},
      {"bytes behind 0x1A on its line", "\x1Ajunk", 6, "bytes after the end-of-file byte 0x1A"},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(c.name);
    const SRecordReport r = Check(image + c.tail);
    EXPECT_EQ(r.faultLine, c.line);
    EXPECT_EQ(r.fault, c.fault);
  }
}

// An S1 record at `address` with `data` (hex), its count and checksum computed.
std::string S1(unsigned address, const std::string& data) {
  // The count covers the two address bytes, the data bytes and the checksum: "0102" gives 3 + 2 =
  // 5.
  const unsigned count = 3 + static_cast<unsigned>(data.size()) / 2;
  unsigned sum = count + (address >> 8) + (address & 0xFF);
  for (size_t i = 0; i < data.size(); i += 2) sum += std::stoul(data.substr(i, 2), nullptr, 16);
  char head[16], tail[8];
  std::snprintf(head, sizeof head, "S1%02X%04X", count, address);
  // The checksum is the ones' complement of the low byte of the sum. For S1(0x1000, "0102") the
  // sum is 5 + 0x10 + 0 + 1 + 2 = 0x18, and the record ends in E7.
  std::snprintf(tail, sizeof tail, "%02X", ~sum & 0xFF);
  return head + data + tail + "\r\n";
}

// A dropped data line shows only in the count record; a record that gives an address other
// bytes than an earlier one would program the one the modem happens to take last.
TEST(SRecordCheck, CountRecordsAndAddressesGivenTwiceMustAgree) {
  const std::string two = S1(0x1000, "0102") + S1(0x1002, "0304");
  const struct {
    const char* name;
    std::string text;
    uint64_t line;  // 0: passes
    const char* fault;
  } cases[] = {
      {"S5 with the count", two + "S5030002FA\r\n", 0, ""},
      {"S6 with the count", two + "S604000002F9\r\n", 0, ""},
      {"S5 counting one record too many", two + "S5030003F9\r\n", 3,
       "data record count mismatch: the count record gives 3, 2 data records precede it"},
      {"S6 counting one too few", two + "S604000001FA\r\n", 3,
       "data record count mismatch: the count record gives 1, 2 data records precede it"},
      {"the same bytes twice", two + S1(0x1001, "0203"), 0, ""},
      {"other bytes for an address", two + S1(0x1001, "0299"), 3,
       "address 0x00001002 already holds other data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SRecordReport r = Check(c.text);
    // A faultLine of 0 with an empty fault is what a passing report looks like. The record at
    // 0x1001 with "0203" repeats the bytes already there and passes, while "0299" gives 0x1002 a
    // new value and fails.
    EXPECT_EQ(r.faultLine, c.line);
    EXPECT_EQ(r.fault, c.fault);
  }
}

TEST(SRecordCheck, AddressRangeSpansTheDataRecordsOfEveryWidth) {
  // The S2 record at 0x000100 lies below the S3 records. The span therefore runs from its first
  // byte to the last S3 byte, which the expected high address puts at 0x10000 + 47.
  const std::string image = MakeSRecords(3, 5) + "S207000100010203F1\n";
  const SRecordReport r = Check(image);
  ASSERT_TRUE(r.Ok()) << r.fault;
  EXPECT_EQ(r.records[3], 3u);
  EXPECT_EQ(r.records[2], 1u);
  EXPECT_EQ(r.lowAddress, 0x100u);
  EXPECT_EQ(r.highAddress, 0x10000u + 3 * 16 - 1);
}

TEST(SRecordCheck, FilesAndPiecesOfFiles) {
  PackageWorkspace ws;
  const std::string good = MakeSRecords(20, 1);
  // The records sit behind four bytes of other text and are followed by an S1 with a bad checksum
  // (16 characters and CR LF), then more text. The offset and length arguments choose what the
  // check sees.
  const std::string path = ws.Write("pkg", "HEAD" + good + "S1061000010203FF\r\nTAIL");
  SRecordReport r;
  EXPECT_EQ(CheckSRecordFile(path, r, 4, good.size()), ImageCheckStatus::Ok);
  EXPECT_EQ(r.lines, 22u);
  EXPECT_EQ(CheckSRecordFile(path, r, 4, good.size() + 18), ImageCheckStatus::Fault);
  EXPECT_EQ(r.faultLine, 23u);
  EXPECT_EQ(r.fault, "checksum mismatch");
  EXPECT_EQ(CheckSRecordFile(path, r), ImageCheckStatus::Fault);
  EXPECT_EQ(r.faultLine, 1u);
  // A range reaching past the end of the file is reported as too short and is not checked.
  EXPECT_EQ(CheckSRecordFile(path, r, 4, 1u << 20), ImageCheckStatus::TooShort);
  EXPECT_EQ(CheckSRecordFile(ws.Path("none"), r), ImageCheckStatus::CannotOpen);
  EXPECT_EQ(CheckSRecordFile(ws.Dir(), r), ImageCheckStatus::CannotOpen);
}

}  // namespace
}  // namespace zefra::test
