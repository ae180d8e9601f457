#pragma once

#include "CatalogueTypes.h"

// The four catalogue trees: inner nodes narrow the choice (signal, wiring, function, number
// of channels), leaves name catalogue models. A model listed under several branches is a
// node of its own each time. Texts are exactly as printed in the catalogue, including the
// leading "- " of the power-supply nodes and the trailing blank of one "KV248C " leaf.
namespace catalogue {

// "Analog In/Out" page.
inline constexpr TreeLine AnalogInOutTree[] = {
    {0, "Analog Input"},
    {1, "4-20 mA / 2 Wire TX"},
    {2, "Supply Only"},
    {3, "1 channel"},
    {4, "LX620 (SIL2)"},
    {4, "KV217A (SIL2)"},
    {4, "KV263A (SIL2)"},
    {3, "2 channel"},
    {4, "LX620 (SIL2)"},
    {4, "KV217B (SIL2)"},
    {4, "KV263B (SIL2 SIL3)"},
    {3, "4 channel"},
    {4, "LX620 (SIL2)"},
    {4, "KV248C"},
    {2, "Supply and Repeat"},
    {3, "1 channel"},
    {4, "KV263A (SIL2)"},
    {4, "KV217A (SIL2)"},
    {3, "2 channel"},
    {4, "KV263B (SIL2 SIL3)"},
    {4, "KV217B (SIL2)"},
    {3, "4 channel"},
    {4, "KV248C "},
    {2, "Supply, Repeat and Duplicate"},
    {3, "KV217B (SIL2)"},
    {2, "Supply, Repeat + 2 Trip Ampl."},
    {3, "KV629A Fully programmable via Computer or TQ51"},
    {1, "4-20 mA / 0-20 mA / 3-4 Wire TX"},
    {2, "Supply Only"},
    {3, "1 channel"},
    {4, "KV217A (SIL2)"},
    {3, "2 channels"},
    {4, "KV217B (SIL2)"},
    {4, "LX620 (SIL2)"},
    {3, "4 channels"},
    {4, "LX620 (SIL2)"},
    {2, "Supply and Repeat"},
    {3, "1 channel"},
    {4, "KV217A (SIL2)"},
    {3, "2 channels"},
    {4, "KV217B (SIL2)"},
    {2, "Supply, Repeat and Duplicate"},
    {3, "KV217B (SIL2)"},
    {2, "Supply, Repeat + 2 Trip Ampl."},
    {3, "KV629A Fully programmable via Computer or TQ51"},
    {0, "Analog Output"},
    {1, "Driver Only"},
    {2, "1 channel"},
    {3, "KV305A (SIL2)"},
    {2, "2 channels"},
    {3, "KV305B (SIL2)"},
    {1, "Driver + 4.5 Digit Indication"},
    {2, "1 channel"},
    {3, "KV305A (SIL2) + HM88"},
    {2, "2 channels"},
    {3, "KV305B (SIL2) + HM88 + HM88"},
    {1, "Driver and Remote Indication for wire fault detection"},
    {2, "1 channel"},
    {3, "KV319A (SIL2)"},
};

// "Digital Input" page.
inline constexpr TreeLine DigitalInputTree[] = {
    {0, "Digital Input"},
    {1, "Relay Output"},
    {2, "Duplicator"},
    {3, "1 channel"},
    {4, "KV436B (SIL2)"},
    {3, "2 channels"},
    {4, "KV436C (SIL2)"},
    {2, "Remote Independent Fault Indication"},
    {3, "1 channel"},
    {4, "KV402A"},
    {4, "KV953A (AC powered)"},
    {3, "2 channels"},
    {4, "KV436B (SIL2)"},
    {2, "Local fault indication"},
    {3, "1 channel"},
    {4, "KV402A"},
    {4, "KV953A (AC powered)"},
    {3, "2 channels"},
    {4, "KV402B"},
    {4, "KV436B (SIL2)"},
    {4, "KV953B (AC powered)"},
    {3, "4 channels"},
    {4, "KV436C (SIL2)"},
    {1, "Transistor Output"},
    {2, "Isolated Inputs"},
    {3, "2 channels"},
    {4, "KV451B (SIL2)"},
    {3, "4 channels"},
    {4, "KV451C (SIL2)"},
    {2, "Positive Input Common"},
    {3, "2 channels"},
    {4, "KV427B"},
    {3, "4 channels"},
    {4, "KV427C"},
    {2, "Duplicator"},
    {3, "1 channel"},
    {4, "KV451B (SIL2)"},
    {3, "2 channels"},
    {4, "KV451C (SIL2)"},
    {1, "Transparent repeater"},
    {2, "1 channel"},
    {3, "KV468A (SIL2)"},
    {2, "2 channels"},
    {3, "KV468B (SIL2-SIL3)"},
};

// "Signal Conditioners" page; "(*)" refers to the page's footnote.
inline constexpr TreeLine SignalConditionersTree[] = {
    {0, "Analog Signal"},
    {1, "1 channel"},
    {2, "KV217A Fixed range (Non I.S.)"},
    {2, "KV604A (*)"},
    {1, "2 channels"},
    {2, "KV217B Fixed range (Non I.S.)"},
    {2, "KV604B (*)"},
    {1, "With Alarm"},
    {2, "KV615A (*)"},
    {0, "Temperature Signal"},
    {1, "1 channel"},
    {2, "KV807A (SIL2) (*)"},
    {1, "2 channels"},
    {2, "KV807B (*)"},
    {1, "With Alarm"},
    {2, "KV819A (*)"},
    {0, "Frequency Signal"},
    {1, "KV702A (*)"},
    {0, "Strain Gauge Signal"},
    {1, "KV734A"},
    {0, "RS-485 Serial Line Signal"},
    {1, "KV716A"},
};

// "Power supply" page.
inline constexpr TreeLine PowerSupplyTree[] = {
    {0, "Hazardous Area Input"},
    {1, "5V, 160mA IIB"},
    {2, "- LX635"},
    {2, "- LX640"},
    {1, "15V, 20mA - 40mA - 60mA - 80mA IIC"},
    {2, "- LX620"},
    {1, "- 10V, 150mA IIB"},
    {2, "- LX620X"},
    {0, "Safe Area Input"},
    {1, "- LX610"},
    {0, "Zone 2 / Div. 2 Installation"},
    {1, "24V, 6A"},
    {2, "- LX660"},
    {1, "24V, 10A"},
    {2, "- LX675"},
};

static_assert(isWellFormed(AnalogInOutTree));
static_assert(isWellFormed(DigitalInputTree));
static_assert(isWellFormed(SignalConditionersTree));
static_assert(isWellFormed(PowerSupplyTree));

// The bold captions of the four tree pages.
inline constexpr std::string_view AnalogInOutCaption = "Analog Input and Output";
inline constexpr std::string_view DigitalInputCaption = "Digital Input";
inline constexpr std::string_view SignalConditionersCaption =
    "Signal Converters and Trip Amplifiers";
inline constexpr std::string_view PowerSupplyCaption = "Power supply";

// The note the "(*)" marks refer to, on the Signal Conditioners and Trip amplifiers pages.
inline constexpr std::string_view ProgrammableFootnote =
    "(*) Functionalities are fully programmable either using a Pocket Portable Configurator TQ51 "
    "or by Personal Computer, installing TQ51K Software (free of charge), and TQ53 Adapter.";

} // namespace catalogue
