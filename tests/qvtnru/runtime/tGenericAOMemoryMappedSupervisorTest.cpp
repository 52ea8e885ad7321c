/*
 * Drives a memory-mapped analog output supervisor against an emulated board, from attach up to DAC
 * writes and back down to unreserve. The state word goes 0, 1, 2, 3, 4 through attach, reserve,
 * commit and start, and a control action that ends the output sets it to 5. Commit turns the DAC
 * and device named in the settings into a device number and a bus mapping, and registers software
 * actions if the flags ask for it. The tests read the results from the DAC log, the mapping and
 * bus user counts and the history of the action stream, which must show nothing left over after a
 * failed commit.
 */
#include "qvtnru/runtime/tGenericAOMemoryMappedSupervisor.h"

#include "framework/streams/tSoftwareActionStream.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"
#include "qvtnru/runtime/tAODACSettings.h"
#include "tests/qvtnru/runtime/emulatedBoard.h"

using nQVMDBG100::tStatus2;
using nQVMRL110::tSoftwareActionStream;
using nTarnEmu::tDACWrite;
using tSupervisor = nQVTNR100::tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>;
using tEvent = tSoftwareActionStream::eEvent;
using tEntry = tSoftwareActionStream::tEntry;

namespace {
// The device number a supervisor reports while it holds no device, as after a failed commit or the
// way down.
constexpr u32 kNoDevice = 0xFFFFFFFF;

class AOSupervisor : public nTestSupport::EmulatedBoard {
 protected:
  // Settings for DAC `dac` of the emulated board (or of a device the lower driver does not know).
  nQVTNR100::tAOMemoryMappedSettings settingsFor(u32 dac, u32 actionFlag = 1, u32 registrationFlag = 0,
                                                 bool knownDevice = true) {
    // A nonzero value2 turns on the is-done post and, only while value3 is 0, the registration of
    // actions as well.
    nQVTNR100::tAOMemoryMappedSettings s;
    s.dacNumber = dac;
    s.value2 = actionFlag;
    s.value3 = registrationFlag;
    nQVORB100::tGUID device = board->deviceGUID();
    // Flipping some bits of the first field gives an identifier that is sure to differ from the
    // board's.
    if (!knownDevice) device.data1 ^= 0x5A5A5A5A;
    tStatus2 status;
    s.identifier = nQVMRL100::tGeneralIdentifier(device, "AODAC", dac, status);
    return s;
  }
  // Attach, reserve and commit; the code of the last step, its status in `result`.
  i32 commit(const nQVTNR100::tAOMemoryMappedSettings& settings) { return commit(settings, result); }
  // The steps share one status, so an error in attach or reserve is still there in the returned
  // code. The short form reuses `result` without resetting it and is meant for one call per test.
  i32 commit(const nQVTNR100::tAOMemoryMappedSettings& settings, tStatus2& status) {
    sup.attach(&settings, &stream, status);
    sup.reserve(status);
    sup.commit(status);
    return status.getCode();
  }
  tStatus2 result;
  u32 write(std::initializer_list<i16> codes, tStatus2& status) {
    return sup.write(static_cast<u32>(codes.size()), 1, codes.begin(), nullptr, status);
  }

  // Declared before the supervisor, so it is destroyed after it and outlives the supervisor
  // attached to it.
  tSoftwareActionStream stream;
  tSupervisor sup;
};

std::vector<tEntry> historyOf(const tSoftwareActionStream& stream) {
  std::vector<tEntry> h;
  for (u32 i = 0; i < stream.getHistoryLength(); ++i) h.push_back(stream.getHistoryEntry(i));
  return h;
}

// From running: finish, stop, uncommit and unreserve, each checked against the state it leaves.
void walkDown(tSupervisor& s, tStatus2& status) {
  // Callers arrive in state 5 after a control action, and finish takes that back to 4. The checks
  // are EXPECTs so that a wrong state does not stop the remaining steps from releasing the board.
  s.finish(status);
  EXPECT_EQ(s.getState(), 4u);
  s.stop(status);
  EXPECT_EQ(s.getState(), 3u);
  s.uncommit(status);
  EXPECT_EQ(s.getState(), 2u);
  s.unreserve(status);
  EXPECT_EQ(s.getState(), 1u);
}
}  // namespace

TEST_F(AOSupervisor, LifecycleWalksTheStateWordAndWritesTheDACInOrder) {
  for (u32 dac : {0u, 1u}) {
    SCOPED_TRACE(dac);
    board->clearDACLog();
    tSupervisor s;
    tStatus2 status;
    EXPECT_EQ(s.getState(), 0u);
    const auto settings = settingsFor(dac);
    s.attach(&settings, &stream, status);
    EXPECT_EQ(s.getState(), 1u);
    EXPECT_EQ(s.getSettings().dacNumber, dac);
    EXPECT_TRUE(s.getSettings().identifier == settings.identifier);
    s.reserve(status);
    EXPECT_EQ(s.getState(), 2u);
    s.commit(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(s.getState(), 3u);
    EXPECT_EQ(s.getDeviceNumber(), kDevice);
    EXPECT_EQ(board->bus().getLiveMappingCount(), 1u);
    s.start(status);
    EXPECT_EQ(s.getState(), 4u);

    nQVMSRL100::iOutputStream* out = s.getStream(status);
    // The supervisor is its own output stream, so the writes through `out` below go to `s`.
    ASSERT_EQ(out, static_cast<nQVMSRL100::iOutputStream*>(&s));
    const i16 codes[] = {0x1000, -0x1000, 0x7FFF};
    // The three writes add 3, 1 and 0 entries to the log, and an empty write is no error. The code
    // -0x1000 appears there as its 16-bit pattern, 0xF000.
    EXPECT_EQ(out->write(3, 1, codes, nullptr, status), 3u);
    EXPECT_EQ(out->write(1, 1, codes, nullptr, status), 1u);
    EXPECT_EQ(out->write(0, 1, codes, nullptr, status), 0u);
    EXPECT_EQ(status.getCode(), 0);
    // DAC 0's data register is at 0x18, DAC 1's at 0x1A.
    const std::vector<tDACWrite> expected = {{dac, 0x1000}, {dac, 0xF000}, {dac, 0x7FFF}, {dac, 0x1000}};
    EXPECT_EQ(board->dacLog(), expected);

    s.control(1, nullptr, nullptr, status);
    EXPECT_EQ(s.getState(), 5u);
    walkDown(s, status);
    EXPECT_EQ(s.getDeviceNumber(), kNoDevice);
    EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
    EXPECT_EQ(board->node().getBusUserCount(), 0u);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(AOSupervisor, SoftwareActionsFollowTheSettingsFlags) {
  struct tCase {
    u32 actionFlag;
    u32 registrationFlag;
    bool registers;
    bool postsIsDone;
  };
  // Registration needs the first flag set and the second clear, while the is-done post depends on
  // the first flag alone. So {1, 1} posts without having registered anything.
  const tCase cases[] = {{1, 0, true, true}, {0, 0, false, false}, {1, 1, false, true}, {0, 1, false, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.actionFlag << "/" << c.registrationFlag);
    tSoftwareActionStream actions;
    tSupervisor s;
    tStatus2 status;
    const auto settings = settingsFor(0, c.actionFlag, c.registrationFlag);
    s.attach(&settings, &actions, status);
    s.reserve(status);
    s.commit(status);
    EXPECT_EQ(actions.getRegisteredCount(), c.registers ? 2u : 0u);
    EXPECT_EQ(actions.isRegistered(1) && actions.isRegistered(2), c.registers);
    s.start(status);
    s.control(3, nullptr, nullptr, status);
    EXPECT_EQ(s.getState(), 5u);
    EXPECT_EQ(actions.getIsDoneCount(), c.postsIsDone ? 1u : 0u);
    s.stop(status);
    s.uncommit(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(actions.getRegisteredCount(), 0u);

    // The order matters too: both registrations, then the post made by control, then the
    // deregistrations, again 1 before 2.
    std::vector<tEntry> expected;
    if (c.registers) expected = {{tEvent::kRegistered, 1}, {tEvent::kRegistered, 2}};
    if (c.postsIsDone) expected.push_back({tEvent::kIsDonePosted, 0});
    if (c.registers) {
      expected.push_back({tEvent::kDeregistered, 1});
      expected.push_back({tEvent::kDeregistered, 2});
    }
    EXPECT_EQ(historyOf(actions), expected);
  }
}

TEST_F(AOSupervisor, CommitWithoutADeviceNumberFails) {
  EXPECT_EQ(commit(settingsFor(0, 1, 0, false)), -50002);
  EXPECT_STREQ(result.getFile(), "source/qvmfxr/ao/tGenericAOMemoryMappedSupervisor");
  EXPECT_EQ(result.getLine(), 136);
  // Reserve succeeded, so the failed commit leaves the supervisor in state 2, not back at 0.
  EXPECT_EQ(sup.getState(), 2u);
  EXPECT_EQ(sup.getDeviceNumber(), kNoDevice);
  EXPECT_EQ(stream.getRegisteredCount(), 0u);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
}

TEST_F(AOSupervisor, CommitWithoutTheBoardsNodeOrBusFails) {
  for (const tPlatformFault& f : kPlatformFaults) {
    SCOPED_TRACE(f.what);
    inject(f);
    tSupervisor s;
    tStatus2 status;
    const auto settings = settingsFor(1);
    s.attach(&settings, &stream, status);
    // Commit follows attach directly here; the failure must release the bus whichever part of the
    // platform is broken.
    s.commit(status);
    EXPECT_EQ(status.getCode(), -50002);
    EXPECT_EQ(board->node().getBusUserCount(), 0u);
    EXPECT_EQ(stream.getRegisteredCount(), 0u);
    heal(f);
  }
}

TEST_F(AOSupervisor, DACBeyondTheBoardsDACsFailsCleanly) {
  // The board has DACs 0 and 1, so 2 is the first number out of range.
  EXPECT_EQ(commit(settingsFor(2)), -50003);
  EXPECT_EQ(sup.getState(), 2u);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
  EXPECT_EQ(board->node().getBusUserCount(), 0u);
  EXPECT_EQ(stream.getRegisteredCount(), 0u);
  tStatus2 status;
  // The failed commit left no writer behind, so the write is refused with its own error and
  // nothing reaches the DAC.
  EXPECT_EQ(write({5}, status), 0u);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_TRUE(board->dacLog().empty());
}

TEST_F(AOSupervisor, AttachRefusesStreamsAndSettingsOfOtherClasses) {
  // An object of the common base class that offers no software actions, which attach needs from
  // its stream.
  struct tPlainStream : public virtual nQVORB100::tObject {} plain;
  nQVTNR100::tAODACSettings dacSettings;
  const auto settings = settingsFor(0);

  tStatus2 noActions;
  sup.attach(&settings, &plain, noActions);
  EXPECT_EQ(noActions.getCode(), -89000);
  EXPECT_FALSE(noActions.hasImplementationObject());  // set directly, not raised
  EXPECT_EQ(sup.getState(), 0u);

  // Null settings get the same code as settings of the wrong class, through attach and through
  // applySettings alike.
  for (const nQVMRL100::iPrimitiveSettings* wrong :
       {static_cast<const nQVMRL100::iPrimitiveSettings*>(&dacSettings),
        static_cast<const nQVMRL100::iPrimitiveSettings*>(nullptr)}) {
    tStatus2 viaAttach;
    sup.attach(wrong, &stream, viaAttach);
    EXPECT_EQ(viaAttach.getCode(), -89000);
    tStatus2 viaApply;
    sup.applySettings(wrong, viaApply);
    EXPECT_EQ(viaApply.getCode(), -89000);
  }

  // The refused attempts must leave the supervisor fit for a proper attach.
  tStatus2 ok;
  sup.attach(&settings, &stream, ok);
  sup.applySettings(&sup.getSettings(), ok);  // its own record: nothing to copy
  EXPECT_EQ(ok.getCode(), 0);
  EXPECT_TRUE(sup.getSettings().identifier == settings.identifier);
}

TEST_F(AOSupervisor, CleanUpStepsRunUnderAnError) {
  ASSERT_EQ(commit(settingsFor(0)), 0);
  tStatus2 status;
  sup.start(status);
  sup.control(1, nullptr, nullptr, status);
  ASSERT_EQ(sup.getState(), 5u);

  // From here each call gets a status that already holds an error. Working steps must do nothing,
  // while the steps that release things must still run.
  status.setCode(-50175);
  // The other operations do nothing.
  sup.reserve(status);
  // Action 4 would otherwise set state 4, so a state still at 5 shows that it was skipped.
  sup.control(4, nullptr, nullptr, status);
  EXPECT_EQ(sup.getState(), 5u);
  EXPECT_EQ(write({1, 2}, status), 0u);
  EXPECT_EQ(write({1}, status), 0u);
  EXPECT_EQ(sup.getStream(status), nullptr);
  EXPECT_TRUE(board->dacLog().empty());

  walkDown(sup, status);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
  EXPECT_EQ(historyOf(stream).back(), (tEntry{tEvent::kDeregistered, 2}));
  // The way down must not replace the first error with one of its own or with success.
  EXPECT_EQ(status.getCode(), -50175);
}

TEST_F(AOSupervisor, AbortStopsMultiCodeWritesButNotSingleCodes) {
  ASSERT_EQ(commit(settingsFor(1)), 0);
  tStatus2 status;
  sup.start(status);
  sup.abort(status);

  // The aborted write returns the full count of 3 although no code reached the DAC, so a caller
  // must look at the status and not at the count.
  EXPECT_EQ(write({1, 2, 3}, status), 3u);
  EXPECT_EQ(status.getCode(), -88709);
  EXPECT_STREQ(status.getFile(), "source/qvmfxp/ao/tBaseAOMemoryMappedWriter");
  EXPECT_EQ(status.getLine(), 102);
  EXPECT_TRUE(board->dacLog().empty());

  tStatus2 single;
  // A single code does not take notice of the abort and is written even now.
  EXPECT_EQ(write({9}, single), 1u);
  EXPECT_EQ(single.getCode(), 0);
  EXPECT_EQ(board->dacLog(), (std::vector<tDACWrite>{{1, 9}}));

  tStatus2 restarted;
  sup.stop(restarted);
  sup.start(restarted);  // clears the abort
  EXPECT_EQ(write({4, 5, 6}, restarted), 3u);
  EXPECT_EQ(restarted.getCode(), 0);
  // One single code before the restart and three after it make four entries.
  EXPECT_EQ(board->dacLog().size(), 4u);
}

TEST_F(AOSupervisor, WriteWithoutAWriterIsAnError) {
  // One code and several behave differently after an abort, so both lengths are tried without a
  // writer.
  for (u32 n : {1u, 3u}) {
    tStatus2 status;
    const i16 codes[] = {1, 2, 3};
    EXPECT_EQ(sup.write(n, 1, codes, nullptr, status), 0u);
    EXPECT_EQ(status.getCode(), -50004);
  }
  tStatus2 abortWithoutWriter;
  sup.abort(abortWithoutWriter);
  EXPECT_EQ(abortWithoutWriter.getCode(), 0);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
}

TEST_F(AOSupervisor, ControlActions) {
  struct tCase {
    u32 action;
    i32 code;
    u32 state;
  };
  // Each case starts committed, in state 3. Actions 1 and 3 lead to 5 and action 4 to 4, while an
  // unsupported action raises an error and leaves 3 as it was.
  const tCase cases[] = {{1, 0, 5}, {4, 0, 4}, {3, 0, 5}, {2, -50256, 3}, {0, -50256, 3}, {5, -50256, 3}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.action);
    tSupervisor s;
    tStatus2 status;
    const auto settings = settingsFor(0);
    s.attach(&settings, &stream, status);
    s.commit(status);
    s.control(c.action, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(s.getState(), c.state);
    if (c.code) {
      EXPECT_EQ(status.getLine(), 312);
    }
    // A new status, as the one above holds an error in half of the cases.
    tStatus2 cleanUp;
    s.uncommit(cleanUp);
  }
  tStatus2 noStream;
  tSupervisor detached;
  // Action 3 posts to the stream, so without one it fails with a code and line different from
  // those of an unsupported action.
  detached.control(3, nullptr, nullptr, noStream);
  EXPECT_EQ(noStream.getCode(), -50004);
  EXPECT_STREQ(noStream.getFile(), "source/qvmfxr/ao/tGenericAOMemoryMappedSupervisor");
  EXPECT_EQ(noStream.getLine(), 297);
  EXPECT_EQ(detached.getState(), 0u);
}
