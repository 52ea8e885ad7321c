#include "qvtnru/ai/tAIDigitizerSubExpert.h"
