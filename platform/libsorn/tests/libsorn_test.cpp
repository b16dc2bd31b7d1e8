/*
 * Exercises the module container and its packages through documents given as text, so no
 * repository or state file is needed. The tests cover parsing, refusal of bad input, armed faults,
 * the count of live packages, state changes against the saved state, and queries. The containers
 * get no persist directory, so save only moves the baseline in memory.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "libsorn/Faults.hpp"
#include "libsorn/ModulePackageContainer.hpp"

namespace
{

// The "---" line starts a second package that sets only name and stream, which shows how omitted
// fields behave. "perl-libs=" names a required module without a stream, unlike platform, which
// lists two.
const char* const two_streams = R"(# two streams of one module
name: perl
stream: 5.30
version: 20200101000000
context: abc
arch: x86_64
summary: Perl
artifact: perl-5.30.1-1.x86_64
artifact: perl-libs-5.30.1-1.x86_64
profile: default | Default set | perl, perl-libs
profile: minimal | Small set | perl-libs
requires: platform=f31,f32 perl-libs=
---
name: perl
stream: 5.32
)";

class LibsornTest : public ::testing::Test
{
  protected:
    // Armed faults are not tied to a container, so they are cleared after each test to keep them
    // out of the next one.
    void TearDown() override { libsorn::testing::resetFaults(); }
};

TEST_F(LibsornTest, DocumentGivesOnePackagePerStream)
{
    libsorn::ModulePackageContainer container(false, "/", "x86_64");
    EXPECT_TRUE(container.empty());
    container.add(two_streams, "repo-a");
    auto packages = container.getModulePackages();
    ASSERT_EQ(packages.size(), 2u);
    const libsorn::ModulePackage& perl = *packages[0];
    EXPECT_EQ(perl.getFullIdentifier(), "perl:5.30:20200101000000:abc:x86_64");
    EXPECT_EQ(perl.getVersionNum(), 20200101000000LL);
    EXPECT_EQ(perl.getRepoID(), "repo-a");
    EXPECT_EQ(perl.getArtifacts().size(), 2u);
    ASSERT_EQ(perl.getProfiles().size(), 2u);
    EXPECT_EQ(perl.getProfiles("minimal").at(0).getContent(), std::vector<std::string>{"perl-libs"});
    auto requires_maps = perl.getModuleDependencies().at(0).getRequires();
    ASSERT_EQ(requires_maps.size(), 1u);
    EXPECT_EQ(requires_maps[0].at("platform"), (std::vector<std::string>{"f31", "f32"}));
    EXPECT_TRUE(requires_maps[0].at("perl-libs").empty());
    // The second package has no context, which must read as an empty string and not as null.
    EXPECT_STREQ(packages[1]->getContextCStr(), "");
    EXPECT_EQ(container.getModulePackage(perl.getId()), &perl);
    EXPECT_EQ(container.getModulePackage(-1), nullptr);
}

TEST_F(LibsornTest, MalformedDocumentsAreRefused)
{
    libsorn::ModulePackageContainer container(false, "/", nullptr);
    // Each document has one mistake: no colon, a letter in the version, an unknown key, no module
    // name, a profile without its other parts, and a version of 20 digits, beyond the 19-digit
    // maximum of a signed 64-bit number.
    for (const char* document : {"name perl", "name: a\nversion: 1x", "name: a\ncolour: red", "stream: 1",
                                 "name: a\nprofile: only-name", "name: a\nversion: 99999999999999999999"})
        EXPECT_THROW(container.add(document, "r"), std::invalid_argument) << document;
    EXPECT_TRUE(container.empty());
}

TEST_F(LibsornTest, ArmedFaultsThrowUntilReset)
{
    libsorn::ModulePackageContainer container(false, "/", "x86_64");
    container.add("name: a\nstream: s", "r");
    libsorn::ModulePackage* package = container.getModulePackages().at(0);

    sorn_test_fail("ModulePackage::getName", 2, "no name");
    EXPECT_THROW(package->getName(), std::out_of_range);
    // Called twice because an armed fault stays in force until it is reset, and the getStream
    // check shows that other methods are not affected.
    EXPECT_THROW(package->getName(), std::out_of_range);
    EXPECT_EQ(package->getStream(), "s");
    // This fault makes the C-string getter return null instead of throwing.
    sorn_test_fail("ModulePackage::getStreamCStr", 4, nullptr);
    EXPECT_EQ(package->getStreamCStr(), nullptr);
    sorn_test_reset();
    EXPECT_EQ(package->getName(), "a");
    EXPECT_STREQ(package->getStreamCStr(), "s");
}

TEST_F(LibsornTest, LivePackagesAreCounted)
{
    // The count covers the whole process, so the test compares against a starting value instead of
    // zero.
    int before = sorn_test_live_packages();
    {
        libsorn::ModulePackageContainer container(false, "/", "x86_64");
        container.add(two_streams, "r");
        EXPECT_EQ(sorn_test_live_packages(), before + 2);
    }
    // Leaving the scope destroys the container and with it both packages.
    EXPECT_EQ(sorn_test_live_packages(), before);
}

TEST_F(LibsornTest, ModuleStateChangesAreReportedAgainstTheSavedState)
{
    libsorn::ModulePackageContainer container(false, "/", "x86_64");
    container.add(two_streams, "r");
    EXPECT_TRUE(container.enable("perl", "5.30"));
    // Refused because the choice of 5.30 is not saved yet; after save the same call is accepted as
    // a switch.
    EXPECT_THROW(container.enable("perl", "5.32"), std::runtime_error);
    container.save();
    EXPECT_FALSE(container.isChanged());
    EXPECT_TRUE(container.enable("perl", "5.32"));
    using Switch = std::pair<std::string, std::string>;
    EXPECT_EQ(container.getSwitchedStreams(), (std::map<std::string, Switch>{{"perl", {"5.30", "5.32"}}}));
    // The null package is rejected before any state changes, so the rollback below has just the
    // switch to undo.
    EXPECT_THROW(container.enable(nullptr), std::invalid_argument);
    container.rollback();
    EXPECT_TRUE(container.isEnabled("perl", "5.30"));
    EXPECT_FALSE(container.isChanged());
}

TEST_F(LibsornTest, QueriesByPatternAndByPackageSet)
{
    libsorn::ModulePackageContainer container(false, "/", "x86_64");
    container.add(two_streams, "r");
    libsorn::Nsvcap pattern;
    pattern.name = "perl";
    pattern.stream = "5.32";
    ASSERT_EQ(container.query(pattern).size(), 1u);
    EXPECT_EQ(container.query(pattern)[0]->getStream(), "5.32");
    // A bare name leaves the stream open, so both streams match.
    EXPECT_EQ(container.query("perl").size(), 2u);

    libsorn::PackageSet set;
    set.names = {"perl-libs-5.30.1-1.x86_64"};
    // Only stream 5.30 lists this artifact, so one package is returned until that stream is
    // enabled.
    ASSERT_EQ(container.requiresModuleEnablement(set).size(), 1u);
    container.enable("perl", "5.30");
    EXPECT_TRUE(container.requiresModuleEnablement(set).empty());
}

} // namespace
