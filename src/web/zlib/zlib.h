#pragma once
// The few zlib calls the state files make, for the WebAssembly build, which
// has no zlib of its own: the checksum is computed here exactly as zlib's,
// and deflate and inflate go to pako, the JavaScript port of zlib, whose
// output is zlib's byte for byte at the same level.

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
#define Z_NO_FLUSH 0
#define Z_BEST_SPEED 1
#define Z_DEFAULT_COMPRESSION (-1)

uLong crc32(uLong crc, const Bytef* buffer, uInt length);
uLong compressBound(uLong sourceLength);
int compress2(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength, int level);
int uncompress(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength);

// Inflating a piece at a time, as the state reader does so that it holds only
// what it has checked: the fields it uses of zlib's z_stream, and a handle to
// the inflator on the JavaScript side.
struct z_stream {
    Bytef* next_in;
    uInt avail_in;
    Bytef* next_out;
    uInt avail_out;
    uLong total_out;
    int handle;
};

int inflateInit(z_stream* stream);
int inflate(z_stream* stream, int flush);
int inflateEnd(z_stream* stream);
