/*
 * Runs the board's engine every kLookNs from a thread member declared after board_, which its
 * lambda reads.
 */
#include "emulator/tAcquisitionEngineThread.h"

#include "emulator/tBoard.h"

namespace nTarnEmu {
tAcquisitionEngineThread::tAcquisitionEngineThread(tBoard& board)
    : board_(board), thread_([this] {
        board_.runEngine(kLagLimitNs);
        return kLookNs;
      }) {}
}  // namespace nTarnEmu
