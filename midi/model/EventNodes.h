#pragma once
// Every event-node class of the node tree.

#include "midi/model/ChannelVoiceEvents.h"
#include "midi/model/EventNode.h"
#include "midi/model/MetaEvents.h"
#include "midi/model/StructuredMetaEvents.h"
#include "midi/model/SystemEvents.h"
#include "midi/model/UserEvents.h"
