#pragma once

#include "platform/classlib/ResourceTable.h"

// Every resource of the program; built on first use and kept for the whole run.
const ResourceTable& ProgramResources();
