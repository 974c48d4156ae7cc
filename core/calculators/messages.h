#pragma once
// Message texts more than one calculator asks with.

#include <string_view>

namespace velandra::messages {

#define VELANDRA_INVALID_TAIL                                                                                          \
    ". Puoi scrivere soltanto numeri razionali con il punto come separatore decimale, anche in forma esponenziale. "   \
    "Ad es: 1.23 , 1E-5 , 5E3"

// The wanted output range reads alike in every calculator that asks for it.
inline constexpr std::string_view kVomaxMissing =
    "Hai dimenticato di scrivere la tensione massima desiderata in uscita Vo max ";
inline constexpr std::string_view kVomaxInvalid =
    "Errore di inserimento dati per tensione massima desiderata in uscita Vo max" VELANDRA_INVALID_TAIL;
inline constexpr std::string_view kVominMissing =
    "Hai dimenticato di scrivere la tensione minima desiderata in uscita Vo min ";
inline constexpr std::string_view kVominInvalid =
    "Errore di inserimento dati per tensione minima desiderata in uscita Vo min" VELANDRA_INVALID_TAIL;

} // namespace velandra::messages
