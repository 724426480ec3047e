// What the lang_util sources that call ICU themselves share, so that they
// read bytes as Boost.Locale's ICU backend does.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <memory>
#include <string>

namespace lang_util::detail {

// Throws std::runtime_error "<what>: <ICU's name of the error>" for a failed status.
void CheckIcu(UErrorCode status, const char* what);

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// A converter from `encoding` that skips invalid bytes, as Boost.Locale's.
Converter OpenSkippingConverter(const std::string& encoding);

}  // namespace lang_util::detail
