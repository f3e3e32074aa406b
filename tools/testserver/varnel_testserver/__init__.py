"""The test game server: an independent implementation of the client's wire
format (greeting, frames, CRC-32, pieces, zlib and AES stages) that accepts
clients on loopback, answers their requests, pushes messages and can inject
faults. It shares no code with the client."""
