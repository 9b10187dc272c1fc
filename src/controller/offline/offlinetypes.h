#pragma once

// One device of an offline project; its record comes with the offline project.
struct Device_t;
