/*
 * Turns failed ICU statuses into exceptions and opens the converters that read a locale's bytes.
 */
#include "Lib/Util/lang_util_icu.h"

#include <stdexcept>

namespace lang_util::detail {

void CheckIcu(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

Converter OpenSkippingConverter(const std::string& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(encoding.c_str(), &status));
  CheckIcu(status, "converter");
  // Without this callback ICU would put a substitute character in place of invalid bytes.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
  CheckIcu(status, "converter");
  return converter;
}

}  // namespace lang_util::detail
