// The fixed buffers that the network clients work in, allocated as the start-up allocates them:
// the two header-list arrays, the initial header block and the socket buffer.
#pragma once

#include "app/allocbuffers.h"
#include "app/programstate.h"
#include "common/buffers.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "net/headerbuffer.h"

#include <gtest/gtest.h>

class NetBuffersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSettings_ = Settings;
        ResetProgramState();
        ASSERT_EQ(AllocateBuffers(), BuffersReady);
        ResetHeaderBlock();
        Settings.SoundOption = SoundBeep;
        Settings.UnreadOnly = 0;
        Settings.ReverseSort = 0;
    }
    void TearDown() override {
        ReleaseHeaderBlock();
        ResetMailState();
        FreeBuffers();
        HeaderBlock.start = nullptr;
        Settings = savedSettings_;
    }

    SETTINGS savedSettings_;
};
