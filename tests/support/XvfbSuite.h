#pragma once

#include "XServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test {

// A suite whose tests share one Xvfb (1920x1080): started before the suite's first test and
// stopped after its last.
template <typename Base = ::testing::Test> class XvfbSuite : public Base {
protected:
    static void SetUpTestSuite() { server = XServer::startXvfb(); }
    static void TearDownTestSuite() { server.reset(); }

    static inline std::unique_ptr<XServer> server;
};

} // namespace zarvo::test
