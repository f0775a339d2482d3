// This file gathers the update engine: session, configuration, jobs, evaluator and transfer.
#pragma once

#include "engine/TSyncStatusKind.h"
#include "engine/TSyncTransferHTTP.h"
