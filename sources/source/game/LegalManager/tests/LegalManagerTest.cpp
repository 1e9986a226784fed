// The restriction list and the consent check.
#include <gtest/gtest.h>

#include <vector>

#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "testkit/LogCapture.h"

namespace {

TEST(LegalManagerTest, ARestrictionIsFoundLoggedAndRemovedOnlyWhenAsked) {
  LegalManager legal;
  EXPECT_EQ(LegalManager::Instance(), &legal);
  testkit::LogCapture log;
  EXPECT_FALSE(legal.GetRestriction(70, legal.restrictions, false));
  EXPECT_TRUE(log.Lines().empty());  // an empty list is not walked

  legal.SetRestrictions({12, 70, 5});
  EXPECT_TRUE(legal.GetRestriction(70, legal.restrictions, false));
  EXPECT_TRUE(log.Contains("Restriction present: 12 = false"));
  EXPECT_TRUE(log.Contains("Restriction present: forbid_didomi = true"));
  EXPECT_FALSE(log.Contains("Restriction present: 5"));  // the walk stops at the match
  EXPECT_EQ(legal.restrictions, (std::vector<std::int32_t>{12, 70, 5}));
  EXPECT_TRUE(legal.GetRestriction(70, legal.restrictions, true));
  EXPECT_EQ(legal.restrictions, (std::vector<std::int32_t>{12, 5}));
  EXPECT_FALSE(legal.GetRestriction(70, legal.restrictions, false));
}

TEST(LegalManagerTest, OnlyRestrictionSeventyForbidsTheConsentFlow) {
  EXPECT_FALSE(LegalManager::ConsentForbidden());  // no manager: no restriction
  LegalManager legal;
  EXPECT_FALSE(LegalManager::ConsentForbidden());
  legal.SetRestrictions({69, 71});
  EXPECT_FALSE(LegalManager::ConsentForbidden());
  legal.SetRestrictions({71, LegalManager::kForbidConsent});
  EXPECT_TRUE(LegalManager::ConsentForbidden());
  EXPECT_EQ(legal.restrictions.size(), 2u);
}

TEST(LegalManagerTest, TheConsentCheckClearsTheAgreement) {
  ConsentManager consent;
  EXPECT_EQ(ConsentManager::Instance(), &consent);
  consent.userAgreed = true;
  consent.CheckConsent();
  EXPECT_FALSE(consent.userAgreed);
}

}  // namespace
