// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_address.h"

#include <gtest/gtest.h>

namespace kelma {
namespace {

struct AddressCase {
    const char* name;
    const char* address;
    /// Words the reason holds; empty when the address is taken.
    const char* reason;
};

class ServerAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddress, IsTakenOrRefusedWithItsReason) {
    const AddressCase& row = GetParam();
    const std::optional<QString> problem = ServerAddressProblem(QString::fromUtf8(row.address));
    if (*row.reason == '\0') {
        EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->contains(QString::fromUtf8(row.reason))) << problem->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddress,
    testing::Values(AddressCase{"EmptyTurnsSharingOff", "", ""},
                    AddressCase{"Https", "https://db.example.org/api/telemetry/", ""},
                    AddressCase{"HttpWithPort", "http://127.0.0.1:8080/frames", ""},
                    AddressCase{"UserAndPassword", "https://n0call:secret@example.org/api/",
                                "user name or password"},
                    AddressCase{"UserAlone", "https://n0call@example.org/", "user name"},
                    AddressCase{"EmptyPassword", "https://:secret@example.org/", "password"},
                    AddressCase{"OtherScheme", "ftp://example.org/frames", "https:// or http://"},
                    AddressCase{"NoScheme", "example.org/api", "web address"},
                    AddressCase{"NoServer", "https:///api", "names no server"},
                    AddressCase{"NotAnAddress", "https://exa mple.org/", "web address"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kelma
