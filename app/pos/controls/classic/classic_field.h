#pragma once

// The entry fields behind the sale screen's keypad, in their cycle order.
enum class ClassicField { quantity, value, discount, reference };
