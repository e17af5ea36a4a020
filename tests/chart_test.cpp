// The sweep's chart: what it draws, where.
#include "chart.h"

#include <gtest/gtest.h>
