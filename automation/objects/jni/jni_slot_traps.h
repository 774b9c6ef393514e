/* JniSlotTraps<Reporter>: a JNI function table whose every slot holds a trap of that slot's
   own type, for the environments that tests and the bridge hand out: calling a function the
   environment does not implement reports it and returns zero or null, instead of crashing.

   Each trap has exactly its slot's parameters and calling convention, so that the callee
   removes what the caller pushed (JNICALL is stdcall on 32-bit x86; the variadic functions
   are cdecl). Reporter::Report(JNIEnv*, const char* slotName) is called with the name of the
   function, as in jni.h.

   Fill(table) fills every slot; the user then sets the slots it implements. IsTrap(table, i)
   tells whether slot i (counting the four reserved ones) still holds its trap.

   C++17 only (a test and bridge helper, never part of the deliverables). */
#ifndef VANU_JNI_SLOT_TRAPS_H
#define VANU_JNI_SLOT_TRAPS_H

#include <jni.h>

#include <type_traits>

namespace jni_slot_traps_detail {

enum SlotIndex {
#define JNI_SLOT(name) kSlot_##name,
#include "jni_slots.inc"
#undef JNI_SLOT
  kSlotCount
};

inline const char* const kSlotNames[] = {
#define JNI_SLOT(name) #name,
#include "jni_slots.inc"
#undef JNI_SLOT
};

static_assert(sizeof(JNINativeInterface_) == (4 + kSlotCount) * sizeof(void*),
              "every function slot of jni.h is listed in jni_slots.inc");

template <class Reporter, int Slot, typename F>
struct Trap;
template <class Reporter, int Slot, typename R, typename... A>
struct Trap<Reporter, Slot, R(JNICALL*)(JNIEnv*, A...)> {
  static R JNICALL Call(JNIEnv* env, A...) {
    Reporter::Report(env, kSlotNames[Slot]);
    if constexpr (!std::is_void_v<R>) return R{};
  }
};
template <class Reporter, int Slot, typename R, typename... A>
struct Trap<Reporter, Slot, R(JNICALL*)(JNIEnv*, A..., ...)> {
  static R JNICALL Call(JNIEnv* env, A..., ...) {
    Reporter::Report(env, kSlotNames[Slot]);
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

}  // namespace jni_slot_traps_detail

template <class Reporter>
struct JniSlotTraps {
  // The number of function slots after the four reserved pointers.
  static constexpr int kSlotCount = jni_slot_traps_detail::kSlotCount;

  static void Fill(JNINativeInterface_* table) {
#define JNI_SLOT(name)                                                                        \
  table->name = &jni_slot_traps_detail::Trap<Reporter, jni_slot_traps_detail::kSlot_##name,  \
                                             decltype(table->name)>::Call;
#include "jni_slots.inc"
#undef JNI_SLOT
  }

  // Whether `table`'s function slot `index` (the four reserved ones excluded, as in
  // jni_slots.inc) holds its trap.
  static bool IsTrap(const JNINativeInterface_& table, int index) {
    JNINativeInterface_ traps{};
    Fill(&traps);
    const void* const* a = reinterpret_cast<const void* const*>(&table);
    const void* const* b = reinterpret_cast<const void* const*>(&traps);
    return a[4 + index] == b[4 + index];
  }
};

#endif /* VANU_JNI_SLOT_TRAPS_H */
