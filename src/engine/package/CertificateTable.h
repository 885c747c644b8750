#pragma once
#include <cstdint>
#include <optional>

#include "package/Archive.h"

namespace zefra {

// A Windows program signed with Authenticode carries its signatures in a certificate table at
// the end of the file, which the security entry of the PE header's data directories names by
// file offset and size. Signing an upgrade executable puts that table behind the package's
// trailer (after up to 7 zero bytes that align it to 8).
struct CertificateTable {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// The certificate table of the file read by `ar` (loading), when its PE header names one that
// lies behind the headers, fits in the file and ends it, and whose first certificate fits in
// it. Nothing for a file that is no PE program, is unsigned, or names a table that is damaged
// or lies elsewhere (such a file reads as an unsigned one). Every number is checked against
// the file's length before it is used. The archive's position is kept.
std::optional<CertificateTable> FindCertificateTable(Archive& ar);

}  // namespace zefra
