// The terminal sub-expert: initialization, descriptors, multiplexer codes, channel classes and
// measurement indexes, the scan-list checks and the running change of the physical channel.
#include "qvtnru/ai/tAITerminalSubExpert.h"

#include "framework/scanning/tSynchronousScanningProtocol.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using namespace nAITest;
using nQVTNX100::tAITerminalSubExpert;

namespace {
// Every terminal here is given this full name, whichever channel its configuration names. The
// digitizer is still told "Dev1/ai3" after a running change to another channel.
const tCaseInsensitiveBasicString kChannelName(u"Dev1/ai3");

// A terminal sub-expert registered in a channel's map, on `board`, for the physical channel
// `name` of the endpoint device "Dev1", with capability-like defaults: 4247 = 10106, 1685 = 10322.
struct tTerminal {
  explicit tTerminal(const nQVTNR100::tBoardDescriptor* board, const char16_t* name = u"ai3", u32 deviceFlag = 0,
                     bool withHandler = true) {
    // The configuration has to be filled before initialize, which fails with -50004 when it finds
    // no physical channel name.
    configure(configuration, name, u"Dev1");
    terminal.initialize(channel.map, &channel.owner, board, configuration, withHandler ? &handler : nullptr,
                        &kChannelName, &deviceFlag, status);
    setDefault(terminal.terminalConfigurationAttribute(), 10106);
    setDefault(terminal.measurementTypeAttribute(), 10322);
    setDefault(terminal.frontEndInputAttribute(), tCaseInsensitiveBasicString());
  }
  struct tCodes {
    // A recognizable filler, so a test can tell a code that was not written from a code of 0.
    u32 positive = 0xAAAA, negative = 0xAAAA, third = 0xAAAA;
  };
  tCodes codes(const char16_t* name, i32 configuration4247) {
    // The configuration is stored first because getMuxCodes reads it from the attribute, while the
    // channel name is passed as an argument. Both calls use the fixture's status, so an earlier
    // error carries into them.
    terminal.terminalConfigurationAttribute().setValue(configuration4247, status);
    tCodes c;
    terminal.getMuxCodes(tCaseInsensitiveBasicString(name), c.positive, c.negative, c.third, status);
    return c;
  }
  // Sets 6389 through the attribute layer, as a running task's user does.
  bool setPhysicalChannel(const char16_t* fullName, tStatus2& s) {
    return terminal.physicalChannelAttribute().set(tCaseInsensitiveBasicString(fullName), s);
  }

  // The terminal receives pointers to the owner and the handler. Declaring both before it makes
  // them outlive it, since members are destroyed in reverse order.
  tChannel channel;
  tRecordingHandler handler;
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  tAITerminalSubExpert terminal;
  tStatus2 status;
};
}  // namespace

TEST(AITerminalSubExpert, InitializeRegistersTheAttributesAndTheDefaultFullName) {
  tTerminal t(catalogueBoard("PCI-7566T"));
  ASSERT_EQ(t.status.getCode(), 0);
  for (u32 id : {4247u, 8600u, 6389u, 1685u}) EXPECT_NE(t.channel.map.getAttribute(id, t.status), nullptr) << id;
  EXPECT_EQ(text(t.terminal.getPhysicalChannelName()), "ai3");
  EXPECT_EQ(text(t.terminal.getEndpointDevice()), "Dev1");
  const auto& physical = t.terminal.physicalChannelAttribute();
  EXPECT_EQ(text(physical.getDefaultValue()), "Dev1/ai3");
  EXPECT_EQ(text(physical.getCurrentValue()), "Dev1/ai3");
  // The full name is a default and not a user's choice. The difference matters later: a board
  // without running changes refuses a user-set name and accepts this one.
  EXPECT_EQ(physical.getState(), nQVMEL200::kStateDefault);

  // Off an endpoint the default is empty.
  tChannel channel;
  nQVMEL200::tPhysicalChannelConfiguration notEndpoint;
  // A null device makes this a configuration off an endpoint. The full name is still passed to
  // initialize, but it is not used as the default.
  configure(notEndpoint, u"ai3", nullptr);
  tAITerminalSubExpert terminal;
  const u32 flag = 0;
  tStatus2 status;
  terminal.initialize(channel.map, &channel.owner, catalogueBoard("PCI-7566T"), notEndpoint, nullptr, &kChannelName,
                      &flag, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(text(terminal.physicalChannelAttribute().getDefaultValue()), "");
  EXPECT_EQ(text(terminal.getEndpointDevice()), "");
}

TEST(AITerminalSubExpert, AConfigurationWithoutAPhysicalChannelNameIsAMissingObject) {
  tChannel channel;
  nQVMEL200::tPhysicalChannelConfiguration empty;
  tAITerminalSubExpert terminal;
  const u32 flag = 0;
  tStatus2 status;
  terminal.initialize(channel.map, &channel.owner, catalogueBoard("PCI-7566T"), empty, nullptr, &kChannelName, &flag,
                      status);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(text(terminal.getPhysicalChannelName()), "");
}

TEST(AITerminalSubExpert, MultiplexerCodesByChannelAndTerminalConfiguration) {
  struct tCase {
    const char* board;
    const char16_t* channel;
    i32 configuration;
    u32 positive, negative;
  };
  // For an ordinary channel the positive code is its number. The negative code is 8 higher under
  // 10106 and 12529 (3 gives 11), 257 under 10083 and 262 under 10078. The ground channel reads
  // 257 on both sides and _ai0 gives 0 and 8, whatever the configuration. The upper-case AI3 row
  // shows that the lookup ignores case.
  const tCase cases[] = {
      {"PCI-7566T", u"ai3", 10106, 3, 11},  {"PCI-7566T", u"ai3", 12529, 3, 11},
      {"PCI-7566T", u"ai3", 10083, 3, 257}, {"PCI-7566T", u"ai3", 10078, 3, 262},
      {"PCI-7432T", u"AI3", 10106, 3, 11},  {"PCI-7566T", u"_aignd_vs_aignd", 10106, 257, 257},
      {"PCI-7566T", u"_aignd_vs_aignd", 10083, 257, 257}, {"PCI-7566T", u"_aignd_vs_aignd", 10078, 257, 257},
      {"QUBX-2730", u"_ai0", 10106, 0, 8},  {"QUBX-2730", u"_ai0", 10083, 0, 8},
      {"QUBX-2730", u"_ai0", 10078, 0, 8},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.board) + " " + text(tCaseInsensitiveBasicString(c.channel)) + " " +
                 std::to_string(c.configuration));
    tTerminal t(catalogueBoard(c.board), c.channel);
    const tTerminal::tCodes codes = t.codes(c.channel, c.configuration);
    EXPECT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(codes.positive, c.positive);
    EXPECT_EQ(codes.negative, c.negative);
    EXPECT_EQ(codes.third, 0u);
  }
}

TEST(AITerminalSubExpert, MultiplexerCodesFollowTheFrontEnd) {
  // A differential offset of its own on a front end of kind 1; kind 0 adds 8 and repeats the
  // positive code as the third; its named inputs replace both codes.
  const nQVTNR100::tAIMultiplexerDescriptor multiplexer = {8, 16, 512, 16};
  const nQVTNR100::tAIFrontEndNamedInput reference = {u"_ref_in", 20, 21};
  // This input is found by name, but its 0xFFFFFFFF codes mean it has none of its own, so the
  // channel's 3 and 11 stand.
  const nQVTNR100::tAIFrontEndNamedInput unnamed = {u"_unnamed", 0xFFFFFFFF, 0xFFFFFFFF};
  const nQVTNR100::tAIFrontEndNamedInput* const list[] = {&reference, &unnamed, nullptr};
  const nQVTNR100::tAIFrontEndNamedInputs inputs = {list};
  tFixtureBoard fixture("PCI-7566T");
  fixture.frontEnd.multiplexer = &multiplexer;
  {
    tTerminal t(&fixture.board);
    const tTerminal::tCodes codes = t.codes(u"ai3", 10106);
    // 3 + 16 = 19, where the catalogue board gives 3 + 8 = 11.
    EXPECT_EQ(codes.negative, 19u);
    EXPECT_EQ(codes.third, 0u);
  }
  // The multiplexer descriptor stays installed, but kind 0 does not use its offset: the negative
  // code is 11 again, not 19.
  fixture.frontEnd.kind = 0;
  fixture.frontEnd.namedInputs = &inputs;
  struct tCase {
    const char16_t* input;
    u32 positive, negative;
    i32 code;
    i32 line;
  };
  // An unknown input reports -50150 after the channel's codes are already in place, so the outputs
  // hold 3 and 11 beside the error.
  const tCase cases[] = {
      {u"_REF_IN", 20, 21, 0, 0},
      {u"_unnamed", 3, 11, 0, 0},
      {u"nowhere", 3, 11, -50150, 596},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(text(tCaseInsensitiveBasicString(c.input)));
    tTerminal t(&fixture.board);
    t.terminal.frontEndInputAttribute().setValue(tCaseInsensitiveBasicString(c.input), t.status);
    const tTerminal::tCodes codes = t.codes(u"ai3", 10106);
    EXPECT_EQ(codes.positive, c.positive);
    EXPECT_EQ(codes.negative, c.negative);
    // The third code repeats the channel's own 3 even when _ref_in has replaced the positive code
    // with 20.
    EXPECT_EQ(codes.third, 3u);
    EXPECT_EQ(t.status.getCode(), c.code);
    EXPECT_EQ(t.status.getLine(), c.line);
  }
}

TEST(AITerminalSubExpert, CodesStayAsTheCallerPutThemUnderAnErrorOrWhileTheAccessoryScans) {
  tTerminal t(catalogueBoard("PCI-7566T"));
  nQVSCI100::tSynchronousScanningProtocol protocol(t.status);
  t.terminal.setScanningProtocol(&protocol);
  EXPECT_EQ(t.codes(u"ai3", 10106).positive, 3u);  // not scanning yet
  // The terminal keeps the protocol by pointer, so switching it here affects the next call without
  // setting it again.
  protocol.setAccessoryScanning(true);
  const tTerminal::tCodes scanning = t.codes(u"ai3", 10106);
  EXPECT_EQ(scanning.positive, 0xAAAAu);
  EXPECT_EQ(scanning.negative, 0xAAAAu);

  protocol.setAccessoryScanning(false);
  // Scanning is off again, so the error already in the status is the one reason left for the codes
  // to stay untouched.
  t.status.setCode(-1);
  const tTerminal::tCodes underError = t.codes(u"ai3", 10106);
  EXPECT_EQ(underError.positive, 0xAAAAu);
}

TEST(AITerminalSubExpert, ChannelClassAndMeasurementIndex) {
  struct tCase {
    const char16_t* channel;
    i32 measurementType;
    u32 channelClass, index;
    i32 code;
  };
  // A channel name that starts with _cjtemp, in any case, gives class 3 and index 4 whatever the
  // measurement type. The prefix has to be at the start: x_cjtemp is classed by its type, 10134,
  // as 2 and 0. An unsupported type gets class 4 and index 33, with -223744.
  const tCase cases[] = {
      {u"ai3", 10134, 2, 0, 0},          {u"ai3", 10322, 4, 8, 0},
      {u"ai3", 10278, 0, 2, 0},          {u"ai3", 10301, 0, 5, 0},
      {u"ai3", 10302, 0, 6, 0},          {u"ai3", 10300, 1, 3, 0},
      {u"ai3", 10323, 1, 10, 0},         {u"ai3", 14835, 4, 13, 0},
      {u"_CJTEMP", 10322, 3, 4, 0},      {u"_cjtemp_sensor", 10134, 3, 4, 0},
      {u"x_cjtemp", 10134, 2, 0, 0},     {u"ai3", 10420, 4, 33, -223744},
      {u"ai3", 14750, 4, 33, -223744},  // a row of I/O class 10102 only
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(text(tCaseInsensitiveBasicString(c.channel)) + " " + std::to_string(c.measurementType));
    tTerminal t(catalogueBoard("PCI-7566T"), c.channel);
    setDefault(t.terminal.measurementTypeAttribute(), c.measurementType);
    // getChannelClass takes no status, so an unsupported type passes through it unnoticed and
    // getMeasurementIndex is the call that reports it.
    EXPECT_EQ(t.terminal.getChannelClass(), c.channelClass);
    EXPECT_EQ(t.terminal.getMeasurementIndex(t.status), c.index);
    EXPECT_EQ(t.status.getCode(), c.code);
    EXPECT_FALSE(t.status.hasImplementationObject());
  }
}

TEST(AITerminalSubExpert, FindChannelDescriptorKeepsTheLastOneFound) {
  tFixtureBoard fixture("PCI-7566T");
  tTerminal t(&fixture.board);
  // This lookup succeeds and leaves its descriptor with the terminal, which the later part of the
  // test depends on.
  const nQVTNR100::tChannelDescriptor* ai3 = t.terminal.findChannelDescriptor(tCaseInsensitiveBasicString(u"ai3"), t.status);
  ASSERT_NE(ai3, nullptr);
  EXPECT_EQ(ai3->positiveInputCode, 3u);

  // Without channels on the board only the kept descriptor can answer.
  const nQVTNR100::tChannelDescriptor* const none[] = {nullptr};
  // All three lists are emptied. The lookup below then returns the same pointer, which can come
  // from nothing but the kept descriptor, and it matches AI3 to ai3.
  fixture.channels.aiChannels = none;
  fixture.channels.internalAIChannels = none;
  fixture.channels.internalAIChannels2 = none;
  EXPECT_EQ(t.terminal.findChannelDescriptor(tCaseInsensitiveBasicString(u"AI3"), t.status), ai3);
  EXPECT_EQ(t.status.getCode(), 0);

  // The kept descriptor answers for its own name alone. Another name is the error -200170, with
  // the device and the channel in its items.
  EXPECT_EQ(t.terminal.findChannelDescriptor(tCaseInsensitiveBasicString(u"ai4"), t.status), nullptr);
  EXPECT_EQ(t.status.getCode(), -200170);
  EXPECT_STREQ(t.status.getFile(), "source/qvmfxx/ai/tAITerminalSubExpert");
  EXPECT_EQ(t.status.getLine(), 317);
  EXPECT_EQ(items(t.status), (std::vector<std::string>{"1=str Dev1", "30=str ai4"}));
}

TEST(AITerminalSubExpert, TheModuleModelsCoerceOnlyTheUsersDifferentialConfiguration) {
  struct tCase {
    const char* model;
    bool userSet;
    i32 expected;
  };
  // Model 4143 turns a user's 10106 into 12529 and model 4127 turns it into 10083. A default 10106
  // is left alone, and so is a user's when the model is empty.
  const tCase cases[] = {
      {"4143", true, 12529}, {"4143", false, 10106}, {"4127", true, 10083}, {"4127", false, 10106}, {"", true, 10106},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + (c.userSet ? " user" : " default"));
    tFixtureBoard fixture("PCI-7566T");
    fixture.channels.accessoryModel = c.model;
    tTerminal t(&fixture.board);
    // The user sets the same 10106 that is already the default, so the state is all that differs
    // between the paired rows.
    if (c.userSet) userSets(t.terminal.terminalConfigurationAttribute(), 10106);
    t.terminal.verifyTerminal(t.status);
    EXPECT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(t.terminal.terminalConfigurationAttribute().getCurrentValue(), c.expected);
  }
}

TEST(AITerminalSubExpert, VerifyTerminalAndThePhysicalChannelsStrategy) {
  {
    tTerminal t(catalogueBoard("PCI-7566T"));
    t.terminal.verifyTerminal(t.status);
    EXPECT_EQ(t.status.getCode(), 0);
    // verifyTerminal installs the terminal as the strategy of its own attribute, which is how a
    // later set of 6389 reaches commit. Without a handler, as below, no strategy is installed.
    EXPECT_EQ(t.terminal.physicalChannelAttribute().getCommittalStrategy(), &t.terminal);
  }
  {
    tTerminal t(catalogueBoard("PCI-7566T"), u"ai3", 0, false);
    t.terminal.verifyTerminal(t.status);
    EXPECT_EQ(t.terminal.physicalChannelAttribute().getCommittalStrategy(), nullptr);
  }
  // A user's physical channel on a board without running changes.
  tTerminal t(catalogueBoard("KLT-7610T"));
  // The first check passes because the name is still the default; the same call fails once a user
  // has set it.
  t.terminal.verifyTerminal(t.status);
  EXPECT_EQ(t.status.getCode(), 0);
  userSets(t.terminal.physicalChannelAttribute(), tCaseInsensitiveBasicString(u"Dev1/ai4"));
  t.terminal.verifyTerminal(t.status);
  EXPECT_EQ(t.status.getCode(), -200452);
  EXPECT_EQ(t.status.getLine(), 164);
  EXPECT_EQ(items(t.status), (std::vector<std::string>{"43=attr 6389"}));
}

TEST(AITerminalSubExpert, RunningChangesOfThePhysicalChannel) {
  struct tCase {
    const char* label;
    const char16_t* fullName;
    u32 deviceFlag;
    bool scanning;
    i32 code;
    i32 line;
    const char* channelAfter;
    std::vector<u32> codesTold;  // positive, negative; empty: the digitizer is not called
  };
  // A device part is compared without regard to case and then dropped, so dev1/AI5 becomes AI5
  // with codes 5 and 5 + 8 = 13. The digitizer is not called when the channel stays the same or
  // the device flag is set, though the flag does not stop the name from changing. While the
  // accessory scans, both codes are 269 in place of 4 and 12. Dev2 fails the device check, and
  // ai99 fails later in the descriptor lookup.
  const tCase cases[] = {
      {"another device", u"Dev2/ai4", 0, false, -200170, 463, "ai3", {}},
      {"no device part", u"ai4", 0, false, 0, 0, "ai4", {4, 12}},
      {"this device", u"dev1/AI5", 0, false, 0, 0, "AI5", {5, 13}},
      {"its own channel", u"Dev1/ai3", 0, false, 0, 0, "ai3", {}},
      {"device flag", u"ai4", 1, false, 0, 0, "ai4", {}},
      {"accessory scans", u"ai4", 0, true, 0, 0, "ai4", {269, 269}},
      {"a channel the board lacks", u"ai99", 0, false, -200170, 317, "ai3", {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tTerminal t(catalogueBoard("PCI-7566T"), u"ai3", c.deviceFlag);
    nQVSCI100::tSynchronousScanningProtocol protocol(t.status);
    protocol.setAccessoryScanning(c.scanning);
    t.terminal.setScanningProtocol(&protocol);
    // This has to come before the set, because it installs the strategy through which the new name
    // is checked and applied.
    t.terminal.verifyTerminal(t.status);
    // A status of its own keeps the outcome of the change apart from the setup's.
    tStatus2 running;
    const bool applied = t.setPhysicalChannel(c.fullName, running);
    EXPECT_EQ(running.getCode(), c.code);
    EXPECT_EQ(running.getLine(), c.line);
    EXPECT_EQ(applied, c.code == 0);
    EXPECT_EQ(text(t.terminal.getPhysicalChannelName()), c.channelAfter);
    if (c.codesTold.empty()) {
      EXPECT_TRUE(t.handler.codes.empty());
    } else {
      ASSERT_EQ(t.handler.codes.size(), 1u);
      // The digitizer knows the channel by the name given at initialization, so it is told that
      // one and not the new physical channel.
      EXPECT_EQ(t.handler.codes[0].channel, "Dev1/ai3");
      EXPECT_EQ(t.handler.codes[0].positive, c.codesTold[0]);
      EXPECT_EQ(t.handler.codes[0].negative, c.codesTold[1]);
    }
    if (c.line == 463) {
      EXPECT_EQ(items(running), (std::vector<std::string>{"30=str Dev2/ai4", "1=str Dev1"}));
    }
    // A refused change gives the earlier value back.
    if (c.code != 0) {
      // Both the terminal's channel name and the attribute's desired value have to go back, or the
      // two would disagree after a refusal.
      EXPECT_EQ(text(t.terminal.physicalChannelAttribute().getUserDesiredValue()), "Dev1/ai3");
    }
  }
}

TEST(AITerminalSubExpert, RunningChangesTheBoardOrTheOwnerRefuse) {
  {
    tTerminal t(catalogueBoard("PCI-7566T"));
    t.terminal.verifyTerminal(t.status);
    // The owner refuses from here on, after verifyTerminal has run. The change stops with -200557
    // before the channel name is replaced and before the digitizer is called.
    t.channel.owner.refuse = true;
    tStatus2 running;
    EXPECT_FALSE(t.setPhysicalChannel(u"ai4", running));
    EXPECT_EQ(running.getCode(), -200557);
    EXPECT_EQ(running.getLine(), 231);
    EXPECT_EQ(items(running), (std::vector<std::string>{"43=attr 6389"}));
    EXPECT_EQ(text(t.terminal.getPhysicalChannelName()), "ai3");
    EXPECT_TRUE(t.handler.codes.empty());
  }
  // A board without running changes refuses a user's new physical channel at the commit too.
  tTerminal t(catalogueBoard("KLT-7610T"));
  // verifyTerminal is skipped, so commit is called directly and has to make the board check
  // itself.
  userSets(t.terminal.physicalChannelAttribute(), tCaseInsensitiveBasicString(u"ai4"));
  tStatus2 running;
  EXPECT_EQ(t.terminal.commit(t.terminal.physicalChannelAttribute(), running), nQVMEL200::kChangeNotApplied);
  EXPECT_EQ(running.getCode(), -200452);
  EXPECT_EQ(running.getLine(), 222);
  EXPECT_EQ(text(t.terminal.getPhysicalChannelName()), "ai3");
  // The check stands whichever attribute is committed; on a board with running changes any other
  // attribute commits nothing.
  tStatus2 other;
  // The user-set 6389 is still pending, so committing 4247 is refused for the same reason.
  EXPECT_EQ(t.terminal.commit(t.terminal.terminalConfigurationAttribute(), other), nQVMEL200::kChangeNotApplied);
  EXPECT_EQ(other.getCode(), -200452);
  tTerminal pci(catalogueBoard("PCI-7566T"));
  userSets(pci.terminal.physicalChannelAttribute(), tCaseInsensitiveBasicString(u"ai4"));
  tStatus2 clean;
  // kChangeApplied reports success, not that the pending ai4 was taken up: the channel name is
  // still ai3 below.
  EXPECT_EQ(pci.terminal.commit(pci.terminal.terminalConfigurationAttribute(), clean), nQVMEL200::kChangeApplied);
  EXPECT_EQ(clean.getCode(), 0);
  EXPECT_EQ(text(pci.terminal.getPhysicalChannelName()), "ai3");
}

TEST(AITerminalSubExpert, FrontEndInputOfTheTaskAndTheSameTerminal) {
  tTerminal a(catalogueBoard("PCI-7566T"));
  a.terminal.frontEndInputAttribute().setValue(tCaseInsensitiveBasicString(u"_ref_in"), a.status);
  tCaseInsensitiveBasicString first;
  // With 1 the terminal writes its own input into the argument. With 0 it compares the argument
  // with its own input, ignoring case, and leaves an error if they differ.
  a.terminal.checkOrGetFrontEndInput(1, first, a.status);
  EXPECT_EQ(text(first), "_ref_in");
  tCaseInsensitiveBasicString upper(u"_REF_IN");
  a.terminal.checkOrGetFrontEndInput(0, upper, a.status);
  EXPECT_EQ(a.status.getCode(), 0);
  tCaseInsensitiveBasicString other(u"_other");
  a.terminal.checkOrGetFrontEndInput(0, other, a.status);
  // The error stays in this terminal's status, so the comparisons below use fresh ones. The items
  // pair 8600 with the task's input first and with this terminal's own second.
  EXPECT_EQ(a.status.getCode(), -200573);
  EXPECT_EQ(a.status.getLine(), 203);
  EXPECT_EQ(items(a.status),
            (std::vector<std::string>{"43=attr 8600", "83=str _other", "43=attr 8600", "83=str _ref_in"}));

  struct tCase {
    const char* label;
    const char16_t* channel;
    i32 configuration;
    const char16_t* input;
    bool same;
  };
  // Channel, configuration and input all have to match. Each false row changes one of them, and
  // the first row shows that both names are compared without regard to case.
  const tCase cases[] = {
      {"same", u"AI3", 10106, u"_REF_IN", true},
      {"another configuration", u"ai3", 10083, u"_ref_in", false},
      {"another input", u"ai3", 10106, u"_other", false},
      {"another channel", u"ai4", 10106, u"_ref_in", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tTerminal b(catalogueBoard("PCI-7566T"), c.channel);
    b.terminal.terminalConfigurationAttribute().setValue(c.configuration, b.status);
    b.terminal.frontEndInputAttribute().setValue(tCaseInsensitiveBasicString(c.input), b.status);
    tStatus2 status;
    EXPECT_EQ(b.terminal.hasSameTerminal(a.terminal, status), c.same);
  }
}
