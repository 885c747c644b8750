// Signed upgrade executables: the certificate table behind the package, found through the PE
// header and checked against the file before it is trusted.
#include <gtest/gtest.h>

#include "DocFixture.h"
#include "package/CertificateTable.h"
#include "package/SettingsFile.h"
#include "package/UpgradePackage.h"

namespace zefra {
namespace {

using test::PackageBytes;
using test::PackagePieces;

void Put(std::string& b, size_t at, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

constexpr size_t kPe = 0x40;
constexpr size_t kOptional = kPe + 24;

// A PE program part's headers (PE32+ or PE32, 16 data directories), padded to 512 bytes.
std::string PeProgram(bool pe32Plus) {
  const size_t optionalSize = pe32Plus ? 240 : 224;
  std::string b(512, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put(b, 0x3C, kPe, 4);
  b.replace(kPe, 4, std::string("PE\0\0", 4));
  Put(b, kPe + 4, pe32Plus ? 0x8664 : 0x14C, 2);
  Put(b, kPe + 20, optionalSize, 2);
  Put(b, kPe + 22, 0x0102, 2);
  Put(b, kOptional, pe32Plus ? 0x20B : 0x10B, 2);
  Put(b, kOptional + (pe32Plus ? 108 : 92), 16, 4);
  return b;
}

size_t SecurityEntryAt(bool pe32Plus) { return kOptional + (pe32Plus ? 112 : 96) + 4 * 8; }

// The file as a signing tool leaves it: zeros up to a multiple of 8, then the table (one
// certificate of `size` bytes: its length, revision 2.0, PKCS#7 type, then content), and the
// security entry naming it.
std::string Signed(std::string file, bool pe32Plus, size_t size = 64) {
  file.resize((file.size() + 7) / 8 * 8, '\0');
  const size_t offset = file.size();
  std::string table(size, '\x30');
  Put(table, 0, size, 4);
  Put(table, 4, 0x0200, 2);
  Put(table, 6, 0x0002, 2);
  file += table;
  Put(file, SecurityEntryAt(pe32Plus), offset, 4);
  Put(file, SecurityEntryAt(pe32Plus) + 4, size, 4);
  return file;
}

class CertificateTableTest : public test::DocFixture {
 protected:
  std::optional<CertificateTable> Find(const std::string& bytes) {
    Archive ar(dir.Write("signed.exe", bytes), Archive::Mode::Load);
    EXPECT_TRUE(ar.IsOpen());
    return FindCertificateTable(ar);
  }
};

TEST_F(CertificateTableTest, OnlyATableThatEndsTheFileAndFitsInItIsTaken) {
  for (const bool plus : {true, false}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    PackagePieces p;
    p.program = PeProgram(plus);
    const std::string unsigned_ = PackageBytes(p);
    const std::string good = Signed(unsigned_, plus);
    const size_t entry = SecurityEntryAt(plus);
    const uint64_t offset = (unsigned_.size() + 7) / 8 * 8;

    const auto table = Find(good);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->offset, offset);
    EXPECT_EQ(table->size, 64u);

    struct Damage {
      const char* what;
      std::string bytes;
    };
    auto with = [&](size_t at, uint64_t value, size_t size, std::string b = std::string()) {
      if (b.empty()) b = good;
      Put(b, at, value, size);
      return b;
    };
    // A table named where each check alone refuses it: it still ends the file.
    const std::string inHeaders = with(entry, 0x80, 4, with(entry + 4, good.size() - 0x80, 4));
    const std::string small = with(entry + 4, 4, 4).substr(0, offset + 4);
    const Damage damaged[] = {
        {"unsigned", unsigned_},
        {"no PE header at e_lfanew", with(0x3C, 0x44, 4)},
        {"e_lfanew beyond the file", with(0x3C, 0xFFFFFFF0, 4)},
        {"an optional header larger than the file", with(kPe + 20, 0xFFFF, 2)},
        {"an unknown optional header", with(kOptional, 0x107, 2)},
        {"fewer than five data directories", with(kOptional + (plus ? 108 : 92), 4, 4)},
        {"the table points outside the file", with(entry, offset + 8, 4)},
        {"the table is larger than the file", with(entry + 4, 0xFFFFFFF8, 4)},
        {"offset and size at the 32-bit limit", with(entry, 0xFFFFFFF8, 4)},
        {"the table does not end the file", good + std::string(8, '\0')},
        {"the table starts inside the headers", inHeaders},
        {"the table is smaller than a certificate header", small},
        {"its first certificate is longer than the table", with(offset, 65, 4)},
        {"its first certificate is shorter than its header", with(offset, 7, 4)},
    };
    for (const Damage& d : damaged) {
      SCOPED_TRACE(d.what);
      EXPECT_FALSE(Find(d.bytes).has_value());
    }
  }
}

TEST_F(CertificateTableTest, ASignedPackageReadsAsUnsignedAndItsTableIsNeverRead) {
  app.m_bUpgradeExe = 1;
  PackagePieces p;
  p.program = PeProgram(true);
  const std::string unsigned_ = PackageBytes(p);
  const std::string good = Signed(unsigned_, true);

  ASSERT_EQ(OpenBytes(good, "upgrade.exe"), DocFileResult::Ok);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(doc.m_bPackageValid, 1);
  EXPECT_EQ(doc.m_nExeSize, p.program.size());
  EXPECT_EQ(doc.m_nFirmwareSize, p.firmware.size());

  // The reader's file ends where the table begins.
  Archive ar(dir.Write("end.exe", good), Archive::Mode::Load);
  PackageInfo info;
  ASSERT_EQ(FindPackageStart(ar, info), PackageStatus::Ok);
  EXPECT_EQ(ar.GetLength(), (unsigned_.size() + 7) / 8 * 8);

  // A table that points outside the file: the file reads as it would unsigned.
  std::string outside = good;
  Put(outside, SecurityEntryAt(true), good.size(), 4);
  Archive whole(dir.Write("outside.exe", outside), Archive::Mode::Load);
  ASSERT_EQ(FindPackageStart(whole, info), PackageStatus::Ok);
  EXPECT_EQ(whole.GetLength(), outside.size());
  ASSERT_EQ(ReadVersionTag(whole, info.m_nFormatVersion), true);
  SettingsRecord record;
  ASSERT_TRUE(ReadRecordFields(whole, record, info.m_nFormatVersion));
  EXPECT_EQ(ReadPackageBlocks(whole, info), PackageStatus::Ok);
  EXPECT_EQ(info.m_nFirmwareSize, p.firmware.size());
}

TEST(ArchiveEnd, NothingBehindTheEndIsRead) {
  test::TempDir dir;
  Archive ar(dir.Write("f", "0123456789"), Archive::Mode::Load);
  ar.EndAt(4);
  char b[10] = {};
  EXPECT_EQ(ar.Read(b, sizeof b), 4u);
  EXPECT_EQ(std::string(b, 4), "0123");
  EXPECT_EQ(ar.Read(b, 1), 0u);
  EXPECT_FALSE(ar.Seek(5));
  uint8_t byte = 0;
  EXPECT_FALSE(ar.ReadByte(byte));
  ar.EndAt(8);  // an end is never moved out again
  EXPECT_EQ(ar.GetLength(), 4u);
}

}  // namespace
}  // namespace zefra
