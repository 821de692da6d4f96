/*
 * Checks that error codes without a table entry give the generic unexpected-error text in Polish
 * and the undefined-error text in English.
 */
#include "ntl/messages.h"

#include <gtest/gtest.h>

namespace nodra {
namespace {

TEST(Messages, UnknownCodesShowTheUnexpectedErrorText) {
  SetLanguage(TLanguage::Polish);
  EXPECT_EQ(ErrorMessage(0, ""), "Nieoczekiwany błąd.");
  EXPECT_EQ(ErrorMessage(47, "x"), "Nieoczekiwany błąd.");
  SetLanguage(TLanguage::English);
  EXPECT_EQ(ErrorMessage(2, ""), "Undefined error.");
  SetLanguage(TLanguage::Polish);
}

}  // namespace
}  // namespace nodra
