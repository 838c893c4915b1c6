/* The Win32 calls that upgrade_en.exe makes for each file of a run whose
   outputs are new (T00000.DB2 ... in the current folder, each converted to
   T00000.DBF beside it), and nothing else: no lookup of its own, no listing
   kept, no dialogue but one line a file. Its time against the program's
   tells what of a run's growth with the number of files is the calls'. It
   writes the bytes of the file EXPECTED (the expected conversion of each
   input), read once at the start, as each output.
   usage: wine_calls COUNT EXPECTED */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const long count = strtol(argv[1], NULL, 10);
  static char block[16384], conversion[16384];
  FILE* expected = fopen(argv[2], "rb");
  if (expected == NULL) return 2;
  const DWORD conversion_size = (DWORD)fread(conversion, 1, sizeof conversion, expected);
  fclose(expected);
  const HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
  for (long i = 0; i < count; ++i) {
    wchar_t input[32], output[32];
    swprintf(input, 32, L"T%05ld.DB2", i);
    swprintf(output, 32, L"T%05ld.DBF", i);
    /* The input: its name as written asked for, opened, its kind and size,
       its first block. */
    WIN32_FIND_DATAW entry;
    if (GetFileAttributesW(input) == INVALID_FILE_ATTRIBUTES) return 1;
    const HANDLE search = FindFirstFileW(input, &entry);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    const HANDLE in = CreateFileW(input, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (in == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info;
    GetFileType(in);
    GetFileInformationByHandle(in, &info);
    DWORD got = 0;
    if (!ReadFile(in, block, sizeof block, &got, NULL)) return 1;
    LARGE_INTEGER size;
    GetFileSizeEx(in, &size);
    /* The output's name asked for as written, its folder held, what the
       name holds and its identity. */
    GetFileAttributesW(output);
    const HANDLE folder = CreateFileW(L".", FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    GetFileAttributesW(output);
    HANDLE named = CreateFileW(output, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
    /* The temporary file beside it, written, closed, and renamed. */
    wchar_t temporary[40];
    swprintf(temporary, 40, L"~upgrade-%lu-0.tmp", GetCurrentProcessId());
    const HANDLE made = CreateFileW(temporary, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (made == INVALID_HANDLE_VALUE) return 1;
    DWORD put = 0;
    if (!WriteFile(made, conversion, conversion_size, &put, NULL)) return 1;
    CloseHandle(made);
    CloseHandle(in);
    GetFileAttributesW(output);
    if (!MoveFileExW(temporary, output, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
    named = CreateFileW(output, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (named != INVALID_HANDLE_VALUE) {
      GetFileInformationByHandle(named, &info);
      CloseHandle(named);
    }
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    char line[64];
    const int length = snprintf(line, sizeof line, "T%05ld.DB2 => T%05ld.DBF converted.\r\n", i, i);
    WriteFile(out, line, (DWORD)length, &put, NULL);
  }
  return 0;
}
