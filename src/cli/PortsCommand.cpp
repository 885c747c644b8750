// zefra-cli ports [--json]: every COMn of the port map with its device, whether this user may
// open it, the process holding it and, for USB devices, what the device says it is.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "discovery/PortInventory.h"
#include "serial/PortMap.h"

namespace zefra::cli {
namespace {

using Json = nlohmann::ordered_json;

// There are three states. A device that is not present is "missing"; otherwise the result depends
// on whether this user may open it.
std::string AccessText(const PortInventoryEntry& e) {
  if (!e.present) return "missing";
  return e.mayOpen ? "yes" : "denied";
}

// Builds vendor:product, then the manufacturer and product names when given, then the serial. For
// example, "1a2b:3c4d Maker Widget, serial X1".
std::string UsbText(const PortInventoryEntry& e) {
  if (!e.usb) return "-";
  const UsbSerialInfo& u = *e.usb;
  std::string s = u.vendorId + ":" + u.productId;
  for (const std::string* part : {&u.manufacturer, &u.product})
    if (!part->empty()) s += " " + *part;
  if (!u.serial.empty()) s += ", serial " + u.serial;
  return s;
}

// Every key is always written. "reason" is null when the port may be opened, "holder" is null when
// no pid holds it, and "usb" is null for a device that is not USB.
Json ToJson(const PortInventoryEntry& e) {
  Json j;
  j["port"] = "COM" + std::to_string(e.number);
  j["device"] = e.device;
  j["present"] = e.present;
  j["access"] = e.mayOpen;
  j["reason"] = e.mayOpen ? Json(nullptr) : Json(e.accessProblem);
  // A pid of 0 stands for no holder.
  j["holder"] = e.holder.pid ? Json{{"name", e.holder.name}, {"pid", e.holder.pid}}
                             : Json(nullptr);
  if (e.usb) {
    j["usb"] = {{"vendorId", e.usb->vendorId},       {"productId", e.usb->productId},
                {"manufacturer", e.usb->manufacturer}, {"product", e.usb->product},
                {"serial", e.usb->serial}};
  } else {
    j["usb"] = nullptr;
  }
  return j;
}

void PrintTable(const std::vector<PortInventoryEntry>& entries) {
  std::vector<std::vector<std::string>> rows{{"PORT", "DEVICE", "ACCESS", "HOLDER", "USB"}};
  for (const auto& e : entries)
    rows.push_back({"COM" + std::to_string(e.number), e.device, AccessText(e),
                    e.holder.pid ? e.holder.Text() : "-", UsbText(e)});
  // Column widths are taken over the header row too, so each column is as wide as its longest cell
  // or title.
  std::vector<size_t> width(rows[0].size(), 0);
  for (const auto& r : rows)
    for (size_t i = 0; i < r.size(); ++i) width[i] = std::max(width[i], r[i].size());
  for (const auto& r : rows) {
    std::string line;
    for (size_t i = 0; i < r.size(); ++i) {
      line += r[i];
      // Each cell is padded to its column width plus two spaces; the last column gets no padding.
      // For example, "COM1" in the 4-wide PORT column is followed by two spaces.
      if (i + 1 < r.size()) line += std::string(width[i] - r[i].size() + 2, ' ');
    }
    std::cout << line << "\n";
  }
}

int RunPorts(bool json) {
  std::vector<std::string> problems;
  // Problems found while building the map go to stderr, but the listing still runs on whatever map
  // was built, and the exit is always kExitOk.
  const PortMap map = PortMap::FromSystem(&problems);
  for (const auto& p : problems) std::cerr << "zefra-cli: " << p << "\n";
  const std::vector<PortInventoryEntry> entries = TakePortInventory(map);
  if (json) {
    Json all = Json::array();
    for (const auto& e : entries) all.push_back(ToJson(e));
    std::cout << all.dump(2) << "\n";
  } else {
    PrintTable(entries);
  }
  return kExitOk;
}

// The flag lives in a shared bool, which the parser writes and the returned action reads.
Registrar reg{{"ports", [](CLI::App& app) {
                 auto json = std::make_shared<bool>(false);
                 app.description(
                     "List the COMn names and the devices behind them (ZEFRA_PORTS, the "
                     "per-user port file, the serial devices present): whether you may open "
                     "each, the process holding it, and what a USB device says it is");
                 app.add_flag("--json", *json, "one JSON array for scripts");
                 return [json]() { return RunPorts(*json); };
               }}};

}  // namespace
}  // namespace zefra::cli
