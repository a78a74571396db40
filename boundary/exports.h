/* The binary interface of Kavrelin: nine functions, callable from C.
 *
 * On 32-bit Windows the calling conventions are part of the interface:
 * raporla and DllGetClassObject are stdcall (the callee removes 12 bytes),
 * the functions without arguments take nothing from the stack, and Topla
 * takes its two arguments in EAX and EDX (GCC's regparm(2)) and returns in
 * EAX. Elsewhere they are plain C functions. */
#ifndef KAVRELIN_BOUNDARY_EXPORTS_H_
#define KAVRELIN_BOUNDARY_EXPORTS_H_

#include <stdint.h>

#if defined(_WIN32) && defined(__i386__)
#define KAVRELIN_STDCALL __attribute__((stdcall))
#define KAVRELIN_REGISTER_ARGS __attribute__((regparm(2)))
#else
#define KAVRELIN_STDCALL
#define KAVRELIN_REGISTER_ARGS
#endif

#if defined(_WIN32)
/* The export table comes from Kavrelin.def, which fixes names and ordinals. */
#define KAVRELIN_API
#else
#define KAVRELIN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A COM class or interface id, laid out as the Windows GUID. */
typedef struct KavrelinGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} KavrelinGuid;

typedef int32_t KavrelinResult; /* HRESULT */

KAVRELIN_API KavrelinResult KAVRELIN_STDCALL DllUnregisterServer(void);
KAVRELIN_API KavrelinResult KAVRELIN_STDCALL DllRegisterServer(void);
KAVRELIN_API KavrelinResult KAVRELIN_STDCALL DllCanUnloadNow(void);
KAVRELIN_API KavrelinResult KAVRELIN_STDCALL DllGetClassObject(const KavrelinGuid* class_id,
                                                               const KavrelinGuid* interface_id,
                                                               void** object);
KAVRELIN_API int32_t KAVRELIN_STDCALL Hazirla(void);
KAVRELIN_API int32_t KAVRELIN_STDCALL Kapat(void);
KAVRELIN_API int32_t KAVRELIN_STDCALL raporla(const char* kurumno, int32_t sqlid, int32_t itemid);
KAVRELIN_API int32_t KAVRELIN_STDCALL Connectrpr(void);
KAVRELIN_API int32_t KAVRELIN_REGISTER_ARGS Topla(int32_t a, int32_t b);

#ifdef __cplusplus
}
#endif

#endif /* KAVRELIN_BOUNDARY_EXPORTS_H_ */
