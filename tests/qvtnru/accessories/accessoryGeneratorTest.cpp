// The accessory generator refuses data that breaks its notation or the tables' rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/generatorRun.h"

namespace {
// Names below data/accessories/. The refusal cases name the file they change, and each of those
// files has to be in this list to be among the copies the generator runs on.
const char* const kFiles[] = {"initializers.tsv",   "accessories.tsv",    "modules.tsv",      "terminalChannels.tsv",
                              "terminalSensors.tsv", "kcm68Sensor.tsv",   "moduleChannels.tsv", "moduleOutputs.tsv",
                              "thermocoupleSensor.tsv", "thermistorSensor.tsv", "rtdSensor.tsv", "currentSensor.tsv",
                              "strainSensors.tsv"};

// classes.tsv lies one level higher, so it is added with its own path. It has to be copied too
// because the initializers' class names are checked against it.
std::vector<std::string> sources() {
  std::vector<std::string> sources;
  for (const char* f : kFiles) sources.push_back(std::string("data/accessories/") + f);
  sources.push_back("data/classes.tsv");
  return sources;
}
}  // namespace

TEST(AccessoryGenerator, AcceptsTheDataAsItStands) {
  // The exit code starts at -1, so a run that never sets it cannot pass for success. The empty
  // strings ask for no edit. This run is the baseline for the refusals: if the data were already
  // refused, a message below would not prove that its edit was the cause.
  int exitCode = -1;
  EXPECT_EQ(nTestSupport::runGeneratorOnCopies("accessories.py", sources(), "", "", "", exitCode), "");
  EXPECT_EQ(exitCode, 0);
}

TEST(AccessoryGenerator, RefusesWhatBreaksTheTables) {
  // Each row gives a file, the text to find, its replacement and a part of the message expected.
  // For example, renaming tKCMA50ARI to tKCMA51ARI in initializers.tsv must be answered with "not
  // a concrete class of classes.tsv", while deleting that row leaves its content without a user.
  // The text to find is copied from the data, so a change to those data rows has to be repeated
  // here.
  nTestSupport::expectGeneratorRefusals("accessories.py", sources(), {
      // A list without entries, or whose first entry names a channel.
      {"accessories.tsv",
       "[channelARIs listC]\n\"\"\t\"nQVTNX100::tHPB_100AIChanARI\"\t\"\"\n\"ai0\"\t\"nQVTNX100::tHPB_100CJCChanARI\"\t"
       "\"nQVTNX100::tHPB_100CJCSensorARI\"\n",
       "[channelARIs listC]\n",
       "[channelARIs listC] is empty"},
      {"accessories.tsv", "\"\"\t\"nQVTNX100::tHPB_100AIChanARI\"", "\"ai1\"\t\"nQVTNX100::tHPB_100AIChanARI\"",
       "the first entry's channel is"},
      // Initializers that are no class of the file, or rows without their list.
      {"accessories.tsv", "\"nQVTNX100::tHPB_100CJCChanARI\"", "\"nQVTNX100::tHPB_100CJChanARI\"",
       "not a class of initializers.tsv"},
      {"modules.tsv", "1208\t\"ai0\"\t\"nQVTNX100::tKCMLP4XARI\"", "1208\t\"ai0\"\t\"\"",
       "not a class of initializers.tsv"},
      {"accessories.tsv", "0\t1\t68\tmap4\t1\t0\tlistA", "0\t1\t68\tmap4\t0\t0\tlistA", "exactly when"},
      {"accessories.tsv", "map11\t0\t0\t-", "map13\t0\t0\t-", "no [groundPinMap map13]"},
      {"accessories.tsv", "0x0000", "0x000", "four upper-case"},
      {"initializers.tsv", "nQVTNX100::tKCMA50ARI\tmoduleChannels", "nQVTNX100::tKCMA51ARI\tmoduleChannels",
       "not a concrete class of classes.tsv"},
      {"initializers.tsv", "nQVTNX100::tKCMA50ARI\tmoduleChannels\n", "", "no class takes [content tKCMA50ARI]"},
      {"modules.tsv", "1215\t4487, 4486\t[0.0, 0.02]", "1216\t4487, 4486\t[0.0, 0.02]", "limits of a type"},
      // Clause notation: where a list may end, what is positive, which types are held.
      {"moduleChannels.tsv", "19\tend\tend", "18\tend\tend\n19\tend\tend", "gives a later one"},
      {"strainSensors.tsv", "3\t6124\tf64\t120.0\t[1e-07, +inf; 13]", "3\t6124\tf64\t120.0\t[1.0, +inf; 13]",
       "+inf only in [1e-07, +inf]"},
      {"rtdSensor.tsv", "2\t6133\tf64\t0.001\t[-max, +max]", "2\t6133\tu32\t1\tnone", "u32 clauses are not held here"},
      {"rtdSensor.tsv", "[-max, +max]\t-\t-", "[-max, +max]\tinitF64ContinuousAttribute\t-", "via is - here"},
      {"terminalSensors.tsv", "[content tSensorChannelARI]\n2\t-50.0\t{-50.0}", "[content tSensorChannelARI]\n3\tend\tend",
       "not marked varies"},
  });
}
