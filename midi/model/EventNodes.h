#pragma once
// Every event-node class of the node tree.

#include "ChannelVoiceEvents.h"
#include "EventNode.h"
#include "MetaEvents.h"
#include "StructuredMetaEvents.h"
#include "SystemEvents.h"
#include "UserEvents.h"
