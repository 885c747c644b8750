#pragma once
// A Veloma settings file with a 200-line image beside it: at the simulated modem's pause after
// each line the upgrade lasts some seconds, long enough to be caught in the middle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "Processes.h"
#include "SRecord.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {

struct VelomaUpgradeFixture : ::testing::Test {
  TempDir dir;
  std::string settings, image;
  int noInput = ::open("/dev/null", O_RDONLY);

  VelomaUpgradeFixture() {
    image = dir.Write("fw.s37", sim::MakeSRecordImage(200 * 32));
    ZspValues v;
    v.number = {{"m_nModemFamily", 1}, {"m_nBaudRateIndex", 14}, {"m_nParityIndex", 4}};
    v.text = {{"m_strBrandName", "Korvo"},     {"m_strProductName", "Veloma"},
              {"m_strFirmwareFile", "fw.s37"}, {"m_strLoadModuleFile", "NOFILEHERE"},
              {"m_strUserAtCommand", ""}};
    settings = dir.Write("veloma.zsp", ZspBytes(7, v));
  }
  ~VelomaUpgradeFixture() override { ::close(noInput); }
};

}  // namespace zefra::test
