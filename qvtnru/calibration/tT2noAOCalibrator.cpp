#include "qvtnru/calibration/tT2noAOCalibrator.h"
