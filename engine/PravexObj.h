// This file gathers the update engine: session, configuration, jobs, evaluator and transfer.
#pragma once

#include "engine/TSyncStatusKind.h"
#include "engine/TSyncTransferHTTP.h"
#include "engine/TSessionStatus.h"
#include "engine/TSyncJob.h"
#include "engine/TSyncSession.h"
#include "engine/TSyncStatusEvent.h"
#include "engine/TSyncUpdateFile.h"
