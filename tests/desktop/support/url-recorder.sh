#!/bin/sh
# Stands in for the application a URL opens in, and records how it was called, evaluating nothing.
# The first argument is the folder for the records; each call leaves one file there, complete once
# it has its final name: the count of the other arguments on the first line, then each of them as
# received, followed by a NUL byte.
folder=$1
shift
record="$folder/call-$$"
{
    printf '%s\n' "$#"
    for argument in "$@"; do
        printf '%s\0' "$argument"
    done
} > "$record.partial" && mv "$record.partial" "$record"
