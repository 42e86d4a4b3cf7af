#pragma once
// The few zlib calls the state files and the PNG writer make, for the
// WebAssembly build, which has no zlib of its own: the checksum is computed
// here exactly as zlib's, and deflate and inflate go to pako, the JavaScript
// port of zlib, whose output is zlib's byte for byte at the same settings.

#include <cstddef>

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef uLong uLongf;

#define Z_NULL 0
#define Z_OK 0
#define Z_MEM_ERROR (-4)
#define Z_BUF_ERROR (-5)
#define Z_DATA_ERROR (-3)
#define Z_STREAM_END 1
#define Z_STREAM_ERROR (-2)
#define Z_NO_FLUSH 0
#define Z_FINISH 4
#define Z_DEFLATED 8
#define Z_DEFAULT_STRATEGY 0
#define Z_RLE 3
#define Z_BEST_SPEED 1
#define Z_DEFAULT_COMPRESSION (-1)

struct DeflateState;

// The fields of zlib's z_stream that the state reader's piecewise inflate
// and the PNG writer's deflate use: a handle to the inflator on the
// JavaScript side, and the deflate's state here.
typedef struct z_stream_s {
    Bytef* next_in;
    uInt avail_in;
    uLong total_in;
    Bytef* next_out;
    uInt avail_out;
    uLong total_out;
    int handle;
    DeflateState* state;
} z_stream;
typedef z_stream* z_streamp;

uLong crc32(uLong crc, const Bytef* buffer, uInt length);
uLong compressBound(uLong sourceLength);
int compress2(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength, int level);
int uncompress(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength);

// Inflating a piece at a time, as the state reader does so that it holds only
// what it has checked.
int inflateInit(z_stream* stream);
int inflate(z_stream* stream, int flush);
int inflateEnd(z_stream* stream);

// A deflate stream that takes all its input at the first deflate(), which
// must ask Z_FINISH, and hands the output out over as many calls as its room
// needs.
int deflateInit2(z_streamp stream, int level, int method, int windowBits, int memLevel, int strategy);
int deflate(z_streamp stream, int flush);
int deflateEnd(z_streamp stream);
