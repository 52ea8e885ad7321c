// travex: the host program. It loads libqvtnru.so as the framework would and drives it.
#include <cstdio>
#include <cstring>

#include "tools/travex/commands.h"

namespace nTravex {
// Looks at each argument as a whole word, wherever it stands, even where an option's value would
// be: "travex demo --state --help" asks for help and does not name a directory "--help". The bare
// word "help" counts only as the first word of the command line, which main handles, so here it is
// an ordinary argument. With no arguments the answer is false.
bool wantsHelp(const tArgs& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// The one list of commands, used both by main to find what to run and by printUsage to print the
// summary, so a command added here becomes runnable and listed in one step. The order of the rows
// is the order of the listing. Names must be unique: main takes the first match, and a second row
// with the same name would be listed but could not be reached.
const std::vector<tCommand>& commands() {
  // Built on the first call and kept until the program ends, so the reference returned stays
  // valid. A row gives, in this order, the name, the summary, the usage text and the function to
  // run. Adjacent literals join into one string, so every line break has to be written as \n, the
  // last one included, since main adds none. The usage texts promise output columns and exit
  // codes, so a change in a command's output belongs here as well. The 130 and 143 they mention
  // are 128 plus the signal numbers 2 (SIGINT) and 15 (SIGTERM).
  static const std::vector<tCommand> kCommands = {
      {"version", "print the library's versions and the version check of this host",
       "usage: travex version\n\nLoads the library and prints its current and oldest compatible versions and\n"
       "the result of compareVersion for this host's own version range.\n",
       &runVersion},
      {"classes", "list every class the library registers",
       "usage: travex classes\n\nLoads the library and prints each registered class, a line each: the full\n"
       "name, a space, then 'concrete' or 'abstract'.\n",
       &runClasses},
      {"boards", "list the board catalogue",
       "usage: travex boards\n\nPrints the catalogue's boards in table order, a line each, separated by tabs:\n"
       "the product ID (0x and four hex digits), the model name, the number of analog-input\n"
       "channels, the ADC resolution in bits and the number of analog-output channels (0 where\n"
       "the board has none).\n",
       &runBoards},
      {"demo", "bring up an emulated board and run the main road",
       "usage: travex demo [--board MODEL] [--state DIR [--device N]]\n\nRuns the main road on an emulated board, one line per "
       "step:\n  ok STEP: what it did\n  FAILED STEP: code component file:line and the description's items\n"
       "  skip STEP: why it cannot run yet\nExits non-zero when a step fails.\n\n"
       "  --board MODEL  the board to emulate (default: PCI-7566T, a 16-bit board with analog output)\n"
       "  --state DIR    keep EEPROM images and the configuration store in DIR between runs; DIR\n"
       "                 must exist, and one host at a time uses it (it holds the lock travex.lock).\n"
       "                 DIR holds several boards: the board of MODEL there, or where it holds none,\n"
       "                 MODEL entered as its next device number (kept from then on)\n"
       "  --device N     the board of DIR with device number N ('travex devices' lists them)\n",
       &runDemo},
      {"attributes", "list the device attributes the reflector answers for an emulated board",
       "usage: travex attributes MODEL\n\nBrings up an emulated MODEL, creates the library's device client for it by class\n"
       "name and asks the attribute reflector that the client hands out for every device\n"
       "attribute it knows, a line each: the attribute ID (followed by '@' and the physical\n"
       "channel for attributes of a channel), then each answer after a tab, or 'declined'\n"
       "and the status code for an attribute the board does not offer.\n",
       &runAttributes},
      {"channels", "list the physical channels the library's supplier gives for an emulated board",
       "usage: travex channels MODEL\n\nBrings up an emulated MODEL, creates the library's physical-channel supplier\n"
       "nQVTNX100::tMFXPhysicalChannelSupplier by class name and prints each record it enumerates,\n"
       "a line each, separated by tabs: the channel name, the terminal configurations, the usage\n"
       "types, the device-expert class, the lines a port expands to and the aliases (lists\n"
       "separated by commas, '-' for an empty one).\n",
       &runChannels},
      {"serve", "serve the boards of a state directory to remote runtimes (tasks, calibration)",
       "usage: travex serve --state DIR [--virtual-clock]\n\nEmulates the boards of the state directory (those whose EEPROM images\n"
       "eeprom-PRODUCT-DEVICE.bin it holds, each at its device number, or the default board as\n"
       "device 1 when there is none) and serves their remote runtimes, in the foreground, until\n"
       "SIGINT or SIGTERM. It prints a line per\n"
       "board ('serving MODEL (0xPRODUCT) device N {GUID}'), then 'ready: listening on SOCKET'.\n"
       "It holds DIR as travex demo does (one host at a time).\n"
       "The socket is DIR/remote/runtime.sock; the directory is made private to this user (0700)\n"
       "and the socket 0600: only this user's processes can connect. A client reaches it under a\n"
       "host name that TRAVEX_REMOTE_HOSTS maps to DIR/remote (HOST=DIR[:HOST=DIR...]).\n\n"
       "  --virtual-clock  settle times pass at once, on a clock that starts at the wall-clock time\n",
       &runServe},
      {"capabilities", "install a board's capability slots into fresh attributes and print them",
       "usage: travex capabilities MODEL [SLOT]\n\nRuns the capability initializer of SLOT (ai-device, ai-timing, ai-channel,\n"
       "ao-device, ao-timing or ao-channel; without SLOT every slot of the board in that order)\n"
       "of the board MODEL over fresh attributes of the slot's types and prints a line per\n"
       "clause as the attributes then hold it, separated by tabs: the slot, the position, the\n"
       "attribute ID, the type, the default and the range in the notation of\n"
       "data/capabilities/ ('none' without one).\n",
       &runCapabilities},
      {"route", "find a route between two terminals of a board",
       "usage: travex route MODEL SOURCE DESTINATION [--inverted]\n\nEnters an emulated MODEL as Dev1 with its routable registrar and searches the\n"
       "board's topography (the class the registrar names, created by name in the library)\n"
       "for a shortest route from SOURCE to DESTINATION; terminal names may be aliases and\n"
       "are compared without regard to case. Prints the registrar and the topography class,\n"
       "then the route and a line per selector on it: its index, what it drives, the input it\n"
       "passes (and whether inverted). --inverted asks for a route that inverts the signal.\n",
       &runRoute},
      {"acquire", "run an analog-input task on an emulated board and write the scans it reads",
       "usage: travex acquire MODEL --channels LIST [--rate HZ] [--samples N | --seconds S] [--output FILE]\n"
       "                      [--input CHANNEL=SIGNAL]...\n"
       "       travex acquire MODEL --channels LIST --on-demand [--samples N]\n"
       "       travex acquire [MODEL] --state DIR --device N --channels LIST ...\n"
       "       travex acquire MODEL --host NAME --channels LIST ...\n\n"
       "Brings up an emulated MODEL as Dev1 (or, with --state, the board of a state directory as DevN)\n"
       "and runs an analog-input voltage task on its channels\n"
       "LIST (numbers: '0,2,5', ranges '0:3') through the framework's task layer: hardware-timed at\n"
       "HZ scans per second (default 1000), finite with N samples per channel (default 100) or\n"
       "continuous for S seconds; with --on-demand, N software-timed reads instead.\n"
       "Writes tab-separated text: a header line (scan, time_s, then each channel with its unit),\n"
       "then a line per scan: its number, its time in seconds from the task's start and each\n"
       "channel's volts, each read's scans written as they are read. On a terminal it shows its\n"
       "progress on stderr; at the end it prints the scans read there.\n"
       "SIGINT or SIGTERM stops the task cleanly and keeps every scan read: it prints\n"
       "'N scans read (stopped)' and exits 130 (143 for SIGTERM). A failure is one line on stderr\n"
       "(what failed, in words, then the code) and exit 1; a warning the task ends with is one line\n"
       "there too, with exit 0; a mistaken argument is named, with exit 2.\n\n"
       "  --output FILE  write the scans to FILE instead of standard output\n"
       "  --state DIR    acquire from a board of the state directory DIR, as DevN for its device\n"
       "                 number N: the one board of MODEL there, or with --device N that board\n"
       "                 (MODEL may then be left out); it holds DIR as travex demo does\n"
       "  --device N     the board of DIR with device number N ('travex devices' lists them)\n"
       "  --input CHANNEL=SIGNAL\n"
       "                 what the emulated input CHANNEL (aiN or N, one of LIST) presents, 0 V where\n"
       "                 none is given; once for each such channel. SIGNAL is VOLTS (ai0=1.25) or\n"
       "                 SHAPE:AMPLITUDE:HZ[:OFFSET] with SHAPE sine, square or ramp (ai1=sine:2:50),\n"
       "                 AMPLITUDE the peak in volts about OFFSET (default 0). Its time 0 comes just\n"
       "                 before the task starts; each conversion samples it at its own time, and the\n"
       "                 converter adds up to one LSB of noise to every conversion.\n"
       "  --host NAME    run the task on the MODEL that the runtime server of host NAME emulates\n"
       "                 (TRAVEX_REMOTE_HOSTS maps NAME to its socket's directory, as for travex\n"
       "                 serve; the lowest device number of that model); the task's runtime is the\n"
       "                 server's, the scans are read from its board (not with --state, --device\n"
       "                 or --input)\n",
       &runAcquire},
      {"generate", "run an analog-output task on an emulated board and write what its DACs received",
       "usage: travex generate MODEL --channels LIST --volts V[,V...] [--summary] [--output FILE]\n"
       "       travex generate MODEL --channels LIST (--sine AMPLITUDE:HZ[:OFFSET] | --file FILE) [--rate HZ]\n"
       "                       [--seconds S | --updates N] [--summary] [--output FILE]\n"
       "       travex generate [MODEL] --state DIR --device N --channels LIST ...\n"
       "       travex generate MODEL --host NAME --channels LIST ...\n\n"
       "Brings up an emulated MODEL as Dev1 (or the board of a state directory, or of another host's\n"
       "server) and runs an analog-output voltage task on its channels LIST (numbers: '0,1', ranges\n"
       "'0:1') through the framework's task layer. With --volts the values (one for every channel,\n"
       "or one per channel) are written once, on demand. With --sine or --file the task is\n"
       "hardware-timed at HZ updates per second (default 1000; at most the board's highest update\n"
       "rate and 200 kHz, which an emulated board follows in real time) from a buffer that the board\n"
       "regenerates, for N updates or S seconds (default one second): --sine holds the fewest whole\n"
       "cycles that fit whole updates (a sine starts at the offset, rising); --file holds a line per\n"
       "update, each one value for every channel or one per channel separated by tabs. Each\n"
       "channel's output limits are its lowest and highest value, from which the library chooses the\n"
       "DAC's range (unipolar where the board has one and no value is negative).\n"
       "Writes what each DAC received, as tab-separated text: a header line (update, time_s, then\n"
       "each channel's volts and code), then a line per update: its number, its time in seconds from\n"
       "the task's start and each channel's volts (as the emulated DAC gives them) and code (the\n"
       "DAC's bits as an unsigned number); with --summary instead a line per channel: its updates,\n"
       "lowest, highest and last volts and last code. On a terminal it shows its progress on stderr;\n"
       "at the end it prints the updates generated there.\n"
       "SIGINT or SIGTERM stops the task cleanly: it prints 'N updates generated (stopped)' and\n"
       "exits 130 (143 for SIGTERM). A failure is one line on stderr (what failed, in words, then\n"
       "the code) and exit 1; a warning the task ends with is one line there too, with exit 0; a\n"
       "mistaken argument is named, with exit 2.\n\n"
       "  --output FILE  write to FILE instead of standard output\n"
       "  --state DIR    generate on a board of the state directory DIR, as DevN for its device\n"
       "                 number N: the one board of MODEL there, or with --device N that board\n"
       "                 (MODEL may then be left out); it holds DIR as travex demo does\n"
       "  --device N     the board of DIR with device number N ('travex devices' lists them)\n"
       "  --host NAME    run the task on the MODEL that the runtime server of host NAME emulates\n"
       "                 (as for acquire); the values are written to its board, whose update\n"
       "                 engine runs on that host, and what its DACs received is read from the\n"
       "                 server (not with --state or --device)\n",
       &runGenerate},
      {"accessories", "list the carriers and modules of the configuration store and their chains",
       "usage: travex accessories [--state DIR]\n\nReads the configuration store (of DIR, as travex demo keeps it; without --state a\n"
       "fresh store, which holds nothing) and prints each signal-conditioning carrier: its\n"
       "identifier, model and product number, the board it is cabled to, its connector index and\n"
       "slot count; then a line per module in slot order (its family, type, and whether it is\n"
       "stacked), and for each channel that the library's nQVTNX100::tKCMPhysicalChannelSupplier\n"
       "lists for the module, the chain nQVTNX100::tKCMParentPhysicalChannelMapper gives: the\n"
       "records separated by '; ', each DEVICE/CHANNEL and the device-expert class it names.\n"
       "Modules are named 'slot N' there, boards by their names. Exits non-zero when a mapping\n"
       "fails. It holds DIR as travex demo does (one host at a time).\n",
       &runAccessories},
      {"devices", "list the boards of a state directory",
       "usage: travex devices --state DIR\n\nPrints the boards whose EEPROM images DIR holds, by device number, a line each,\n"
       "separated by tabs: the device number, the model, the product ID (0x and four hex\n"
       "digits), the GUID, 'self' and the self-calibration time, 'external' and the external-\n"
       "calibration time (YYYY-MM-DD hh:mm:ss UTC, as the EEPROM holds them; 'none' where it\n"
       "holds none, and on the old EEPROM layout its one calibration date, 'YYYY-MM-DD (EEPROM\n"
       "layout N)', as the external one); 'no boards in DIR' where there is none. It reads the\n"
       "images only, and does not hold DIR: it lists the boards while another host (travex serve)\n"
       "uses them.\n",
       &runDevices},
      {"calibrate", "self- or externally calibrate a board of a state directory",
       "usage: travex calibrate --state DIR [--device N] (--self | --external VOLTS)\n"
       "       travex calibrate --host NAME [--device N] --self\n\n"
       "Runs the library's calibration manager, as its device client hands it out, on device N of\n"
       "DIR (without --device, the one board DIR holds): the board of its EEPROM image, emulated\n"
       "here, mis-calibrated as it left the factory and starting from the constants its image\n"
       "holds. --self calibrates it against its onboard reference; --external VOLTS against VOLTS,\n"
       "which the emulator applies to its calibration terminals, in a session opened with the\n"
       "password its image holds. The constants, time and temperature the calibration writes stay\n"
       "in the image. On a terminal it shows its progress on stderr; then it prints one line: the\n"
       "time stored, the constants written and what the board reads afterwards. A failure is one\n"
       "line on stderr and exit 1; a mistaken argument is named, with exit 2. It holds DIR as\n"
       "travex demo does.\n"
       "With --host NAME, device N (without --device, the lowest) that the runtime server of host\n"
       "NAME serves (TRAVEX_REMOTE_HOSTS, as for travex serve) self-calibrates there through the\n"
       "library's remoting calibration manager, which offers no external calibration; it prints\n"
       "the time stored.\n",
       &runCalibrate},
      {"calinfo", "print what the boards of a state directory store of their calibrations",
       "usage: travex calinfo --state DIR [--device N]\n"
       "       travex calinfo --host NAME [--device N]\n\n"
       "For each board of DIR (or device N alone), as the library reads it: the board, then the\n"
       "time and temperature of its last self- and external calibration (through the calibration\n"
       "manager of its device client) and its working and external calibration constants, 9 (the\n"
       "reference) and the caldacs' 20 to 55 (through the exported readEEPROM). A failure is one\n"
       "line on stderr and exit 1; a mistaken argument is named, with exit 2. It holds DIR as\n"
       "travex demo does.\n"
       "With --host NAME, each board that the runtime server of host NAME serves (or device N):\n"
       "its calibrations' times and temperatures through the remoting calibration manager (the\n"
       "exported functions that read the constants reach this host's boards only).\n",
       &runCalinfo},
  };
  return kCommands;
}
}  // namespace nTravex

// Takes the stream as a parameter, so the caller decides where the text goes: main passes stdout,
// because help that was asked for is a result and not an error.
static void printUsage(FILE* out) {
  std::fprintf(out, "usage: travex COMMAND [OPTIONS]\n\nCommands:\n");
  // The name is padded on the right to 12 columns so that the summaries line up. "boards" gets six
  // spaces of padding, while "capabilities" has exactly 12 letters and gets none, with just the
  // fixed space after it. A longer name would not be cut, but would push its own summary out of
  // line.
  for (const auto& c : nTravex::commands()) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'travex COMMAND --help' describes a command; 'travex --version' prints the versions.\n");
  // This text is itself the format string, so a percent sign added to it would have to be doubled.
  // The usage texts in the table go through fputs instead and need no such care.
  std::fprintf(out,
               "\nThe library loaded is libqvtnru.so in the folder of libtravex.so (the build tree, or the\n"
               "library directory of an install, which an installed travex finds relative to its own\n"
               "location); QVTNRU_LIBRARY=PATH loads another.\n");
}

// Settles the first word in a fixed order: missing, then a help word, then --version, then the
// table of commands. Mistakes found here exit with 2, as they do in runDevices, so a script can
// tell a wrong command line from a command that ran and failed with 1. Otherwise the exit code is
// the one that the command or printVersion returns.
int main(int argc, char** argv) {
  // Has to come before any use of argv[1]: with the program name alone argc is 1 and argv[1] is
  // the null pointer that ends the array, which strcmp must not be given.
  if (argc < 2) {
    // The message goes to stderr, so a pipe or file that collects the output of travex stays empty
    // when no command was run.
    std::fprintf(stderr, "travex: COMMAND is required ('travex --help' lists the commands)\n");
    return 2;
  }
  // strcmp gives 0 for equal strings, hence the negations. These words are taken before the table
  // is searched, so a command named "help" could not be reached. Words after them are ignored:
  // "travex help boards" prints the general list, and "travex boards --help" is the way to the
  // text of one command.
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    printUsage(stdout);
    return 0;
  }
  // Tested here because it begins with dashes and is not a row of the table. The command "version"
  // is a separate entry that runs runVersion and has its own usage text. Words after --version are
  // not looked at.
  if (!std::strcmp(argv[1], "--version")) return nTravex::printVersion();
  // Skips the program name and the command, so a command sees its own arguments only: "travex
  // route MODEL SOURCE DESTINATION" gives three. With argc at 2 both pointers are equal and the
  // list is empty. The range is valid only because argc below 2 has already returned.
  nTravex::tArgs args(argv + 2, argv + argc);
  // Goes through the rows in table order and leaves at the first match, so the loop ends normally
  // only when no command has the name.
  for (const auto& c : nTravex::commands()) {
    // Making a std::string of one side compares the characters; two plain char pointers would
    // compare addresses. The match is exact and respects case, so "Boards" or "board" is an
    // unknown command, unlike board models, which emulatedModelName matches without regard to
    // case.
    if (c.name == std::string(argv[1])) {
      // Asked before the command runs, so help is given even when required arguments are missing
      // or others are wrong, and nothing is loaded, locked or written for it. It also means that a
      // command never receives --help or -h: its own option reader does not have to know them and
      // would report them as unknown arguments.
      if (nTravex::wantsHelp(args)) {
        // fputs writes the text as it stands and adds no newline, so the text ends with its own.
        std::fputs(c.usage, stdout);
        return 0;
      }
      // The command's result becomes the exit code of the process. For "travex devices" that is 0
      // after a full listing, 1 when a board could not be read and 2 for wrong options or an
      // unreadable directory.
      return c.run(args);
    }
  }
  // Reached also for an unknown name followed by --help, because help is looked for only after a
  // name has matched. An empty first argument ends here too, shown as ''.
  std::fprintf(stderr, "travex: unknown command '%s' ('travex --help' lists the commands)\n", argv[1]);
  return 2;
}
