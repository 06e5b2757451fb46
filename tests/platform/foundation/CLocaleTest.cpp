#include "platform/foundation/CLocale.h"

#include <gtest/gtest.h>

#include <clocale>

// Switches the process to a locale with a decimal comma when the machine has one.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::setlocale(LC_ALL, nullptr);
        switched_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
    std::string saved_;
    bool switched_ = false;
};

TEST_F(CommaLocale, FormattingAndParsingIgnoreTheProcessLocale) {
    ASSERT_TRUE(switched_) << "the German locale is installed by scripts/setup";
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.2f", 3.14159);
    ASSERT_STREQ(plain, "3,14"); // the process locale really uses a decimal comma
    EXPECT_EQ(foundation::formatC("%.2f|%g|%d", 3.14159, 0.5, 1000), "3.14|0.5|1000");
    std::size_t used = 0;
    EXPECT_DOUBLE_EQ(foundation::parseDoubleC("2.75xyz", &used), 2.75);
    EXPECT_EQ(used, 4u);
    std::string long_ = foundation::formatC("%0300d", 1);
    EXPECT_EQ(long_.size(), 300u);
    EXPECT_EQ(long_.back(), '1');
}
