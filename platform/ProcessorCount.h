#pragma once

// Processors that this process may run on: those of its affinity mask, which a container or
// taskset narrows, or all of the machine where the mask cannot be read. At least 1.
int usableProcessorCount();
